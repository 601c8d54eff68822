#include "geodesy/ScaleBar.h"

#include <cmath>

#include "geodesy/RegionArea.h"
#include "geodesy/RhumbReach.h"
#include "platform/Format.h"

namespace {
constexpr long double MetresPerKilometre = 1000.0L;
constexpr long double EastBearing = 90.0L;
constexpr long double RoundSteps[] = {1, 2, 5};
constexpr int LargestPower = 5;  // 500000 km or mi: more than any map spans
constexpr int SmallestPower = -3;
}  // namespace

long double EastWestBitmapLength(long double latitude, long double metres,
                                 const ScaleReference& ref) {
    // A rhumb line due east runs along the parallel, so its change of longitude is the east-west
    // distance's.
    // (unrolled: a bar may be longer than the parallel).
    return std::fabs(ref.XScale * RhumbEnd(GeoPoint{latitude, 0}, EastBearing, metres).Longitude);
}

std::optional<ScaleBarPlan> PlanScaleBar(long double latitude, const ScaleReference& ref,
                                         long double longest, bool miles) {
    if (!(std::fabs(latitude) < 90.0L)) {
        return std::nullopt;
    }
    const long double unit = miles ? MetresPerStatuteMile : MetresPerKilometre;
    for (int power = LargestPower; power >= SmallestPower; --power) {
        for (int step = 2; step >= 0; --step) {
            const long double units = RoundSteps[step] * std::pow(10.0L, power);
            const long double metres = units * unit;
            if (metres < 1.0L) {
                return std::nullopt;
            }
            const long double length = EastWestBitmapLength(latitude, metres, ref);
            if (length <= longest) {
                const int decimals = power < 0 ? -power : 0;
                return ScaleBarPlan{latitude, metres, length,
                                    FormatFixed(units, decimals) + (miles ? " mi" : " km"),
                                    "at " + LatitudeText(latitude)};
            }
        }
    }
    return std::nullopt;
}
