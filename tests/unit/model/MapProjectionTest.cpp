/*
 * Checks the ellipsoidal Mercator functions against the external program cs2cs, against a second
 * formula computed here, and against each other as inverses. The projected coordinate is handled
 * in degrees, so the tests scale it to metres before comparing it with cs2cs or the reference. The
 * cs2cs tests write one input line per latitude and match the output to the inputs by line
 * position, so they stop if the exit status or the line count is wrong. The last test covers the
 * projection keys and the dispatch by projection.
 */
#include "model/MapProjection.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "angles/UAngles.h"
#include "support/RunProgram.h"

namespace {
// One degree gives about 111319.49 m at the equatorial radius.
long double Metres(long double degrees) {
    return Wgs84A * DegToRad(degrees);
}

// The textbook form of the isometric latitude, written independently of the tangent form the
// program uses: ln(tan(pi/4 + phi/2) * ((1 - e sin phi) / (1 + e sin phi))^(e/2)).
long double ReferencePsi(long double latitude) {
    const long double phi = DegToRad(latitude);
    const long double es = Wgs84E * std::sin(phi);
    // The logarithm of the product is split into a sum; the quotient is turned over, hence the
    // minus sign.
    return std::log(std::tan(std::acos(-1.0L) / 4 + phi / 2)) -
           Wgs84E / 2 * std::log((1 + es) / (1 - es));
}

// The classic fixed-point inverse, iterated until it stands still.
long double ReferenceLatitude(long double psi) {
    const long double t = std::exp(-psi);
    // Starts from the latitude a sphere would give, which is the loop's formula with the
    // eccentricity left out.
    long double phi = std::acos(-1.0L) / 2 - 2 * std::atan(t);
    for (int i = 0; i < 200; ++i) {
        const long double es = Wgs84E * std::sin(phi);
        const long double next =
            std::acos(-1.0L) / 2 - 2 * std::atan(t * std::pow((1 - es) / (1 + es), Wgs84E / 2));
        // Exact equality is the aim; the limit of 200 ends the loop should the last digit keep
        // alternating.
        if (next == phi) {
            break;
        }
        phi = next;
    }
    return RadToDeg(phi);
}

// A number as cs2cs reads it, with every digit a long double holds.
std::string FormatForCs2cs(long double value) {
    std::ostringstream out;
    out.precision(21);
    out << value;
    return out.str();
}

// Near zero, both sides of the equator and up to 85.123456789, since the offset is added to the
// last step as well.
std::vector<long double> TestLatitudes() {
    std::vector<long double> latitudes{0.0L, 1e-6L, 0.5L, 24.5208333L, 84.999L, 85.0L, -85.0L};
    for (int d = -85; d <= 85; d += 5) {
        latitudes.push_back(d + 0.123456789L);
    }
    return latitudes;
}

// The final newline adds no empty entry, so the count equals the number of lines printed.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}
}  // namespace

TEST(EllipsoidalMercator, ForwardAgreesWithCs2csToTheHundredthMicrometre) {
    const std::vector<long double> latitudes = TestLatitudes();
    const long double longitude = -81.9636111L;
    std::string input;
    for (const long double lat : latitudes) {
        // EPSG:4326 takes latitude before longitude.
        input += FormatForCs2cs(lat) + " " + FormatForCs2cs(longitude) + "\n";
    }
    const ProgramResult run = RunProgram({"cs2cs", "-f", "%.10f", "EPSG:4326", "EPSG:3395"}, input);
    ASSERT_EQ(run.Status, 0) << run.Err;
    const std::vector<std::string> lines = Lines(run.Out);
    ASSERT_EQ(lines.size(), latitudes.size());
    for (std::size_t i = 0; i < latitudes.size(); ++i) {
        std::istringstream fields(lines[i]);
        long double x = 0;
        long double y = 0;
        fields >> x >> y;
        EXPECT_NEAR(Metres(longitude), x, 1e-8L)
            << "latitude " << static_cast<double>(latitudes[i]);
        EXPECT_NEAR(Metres(EllipsoidalMercatorY(latitudes[i])), y, 1e-8L)
            << "latitude " << static_cast<double>(latitudes[i]);
    }
}

TEST(EllipsoidalMercator, InverseAgreesWithCs2csToTheHundredthMicrometre) {
    const std::vector<long double> latitudes = TestLatitudes();
    std::string input;
    for (const long double lat : latitudes) {
        input += "0 " + FormatForCs2cs(Metres(EllipsoidalMercatorY(lat))) + "\n";
    }
    // Fifteen decimals of a degree are about 1e-10 m on the ground, well below the tolerance of
    // 1e-8 m.
    const ProgramResult run = RunProgram({"cs2cs", "-f", "%.15f", "EPSG:3395", "EPSG:4326"}, input);
    ASSERT_EQ(run.Status, 0) << run.Err;
    const std::vector<std::string> lines = Lines(run.Out);
    ASSERT_EQ(lines.size(), latitudes.size());
    for (std::size_t i = 0; i < latitudes.size(); ++i) {
        std::istringstream fields(lines[i]);
        long double latitude = 0;
        // Latitude comes first in the output, so the remaining fields are left unread.
        fields >> latitude;
        const long double y = EllipsoidalMercatorY(latitudes[i]);
        // Compared as metres along the meridian.
        EXPECT_NEAR(GroundMetres(latitude, InvEllipsoidalMercatorY(y) - latitude, 0), 0, 1e-8L)
            << "latitude " << static_cast<double>(latitudes[i]);
    }
}

TEST(EllipsoidalMercator, AgreesWithTheLongDoubleReferenceToTheNanometre) {
    for (const long double lat : TestLatitudes()) {
        const long double psi = ReferencePsi(lat);
        EXPECT_NEAR(Metres(EllipsoidalMercatorY(lat)), Wgs84A * psi, 1e-9L)
            << static_cast<double>(lat);
        const long double back = InvEllipsoidalMercatorY(RadToDeg(psi));
        // Both inverses start from the same psi, so an error in the forward reference cannot show
        // up here.
        EXPECT_NEAR(GroundMetres(lat, back - ReferenceLatitude(psi), 0), 0, 1e-9L)
            << static_cast<double>(lat);
    }
}

TEST(EllipsoidalMercator, RoundTripsOverTheWholeDomainAndStaysInRange) {
    // Stops short of the poles, where the projection goes to infinity.
    for (long double lat = -89.99L; lat <= 89.99L; lat += 0.37L) {
        EXPECT_NEAR(InvEllipsoidalMercatorY(EllipsoidalMercatorY(lat)), lat, 1e-14L)
            << static_cast<double>(lat);
        EXPECT_NEAR(EllipsoidalMercatorY(-lat), -EllipsoidalMercatorY(lat), 1e-14L);
    }
    EXPECT_EQ(EllipsoidalMercatorY(0), 0);
    // Far beyond any real map the result must be exactly the pole, neither past it nor NaN.
    EXPECT_EQ(InvEllipsoidalMercatorY(1e6L), 90);
    EXPECT_EQ(InvEllipsoidalMercatorY(-1e6L), -90);
}

TEST(MapProjectionKeys, RoundTripAndRefuseOthers) {
    for (const MapProjection p : AllProjections) {
        EXPECT_EQ(ProjectionFromKey(ProjectionKey(p)), p);
        EXPECT_NEAR(UnprojectLatitude(p, ProjectLatitude(p, 33.3L)), 33.3L, 1e-15L)
            << ProjectionKey(p);
    }
    // The enumerator's spelling is no key, and an unknown key gives nullopt instead of a default
    // projection.
    EXPECT_EQ(ProjectionFromKey("Spherical"), std::nullopt);
    EXPECT_EQ(ProjectionFromKey(""), std::nullopt);
    // Exact equality: the spherical case must give the very value of MercatorY, without further
    // rounding.
    EXPECT_EQ(ProjectLatitude(MapProjection::Spherical, 45), MercatorY(45));
}
