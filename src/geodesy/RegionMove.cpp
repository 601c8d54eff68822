/*
 * Turns drawn corners into a dense outline that can be moved over the sphere, and compares its
 * size on the map before and after. FromCorners unwraps and densifies the corners, rejects a
 * region without area and stores each vertex as a vector. MoveTo turns those stored vectors, not
 * the last result, and refreshes the map figures. The ground area stays as last measured, so
 * MeasureGround has to follow a move before FigureLines can show a current value.
 */
#include "geodesy/RegionMove.h"

#include <algorithm>
#include <cmath>

#include "angles/UAngles.h"
#include "geodesy/AuthalicSphere.h"
#include "geodesy/ParallelChunks.h"
#include "platform/Format.h"

namespace {
constexpr long double SquareMetresPerSquareKilometre = 1.0e6L;
// Fewer vertices than this are not worth a thread.
constexpr std::size_t MinimumVerticesPerThread = 2048;

std::string SquareKilometres(long double squareMetres) {
    return FormatFixed(squareMetres / SquareMetresPerSquareKilometre, 0) + " km\u00b2";
}
}  // namespace

GroundOutline UnwrapOutline(GroundOutline outline) {
    for (std::size_t i = 1; i < outline.size(); ++i) {
        // Runs in order because each longitude follows the already unwrapped one before it: 170,
        // -170, -160 become 170, 190, 200.
        outline[i].Longitude = UnwrapTowards(outline[i].Longitude, outline[i - 1].Longitude);
    }
    return outline;
}

GroundOutline DensifyRhumbEdges(const GroundOutline& corners, long double step) {
    GroundOutline dense;
    for (std::size_t i = 0; i < corners.size(); ++i) {
        const GeoPoint& a = corners[i];
        const GeoPoint& b = corners[(i + 1) % corners.size()];
        const long double x0 = MercatorX(a.Longitude);
        const long double y0 = MercatorY(a.Latitude);
        const long double dx = MercatorX(b.Longitude) - x0;
        const long double dy = MercatorY(b.Latitude) - y0;
        // The latitude changes no faster than the projected latitude, so pieces short in both
        // projected coordinates are short in latitude too.
        const long double pieces =
            std::max(1.0L, std::ceil(std::max(std::fabs(dx), std::fabs(dy)) / step));
        dense.push_back(a);
        // With dx 0.035, dy 0.01 and step 0.01 there are 4 pieces, so this adds the points at 1/4,
        // 1/2 and 3/4; b itself is added as the start of the next edge.
        for (long double k = 1; k < pieces; ++k) {
            const long double t = k / pieces;
            dense.push_back(GeoPoint{InvMercatorY(y0 + t * dy), InvMercatorX(x0 + t * dx)});
        }
    }
    return dense;
}

GroundOutline MoveOutline(const GroundOutline& outline, GeoPoint from, GeoPoint to) {
    GroundOutline moved;
    moved.reserve(outline.size());
    for (const GeoPoint& p : outline) {
        moved.push_back(MoveOnAuthalicSphere(p, from, to));
    }
    return UnwrapOutline(std::move(moved));
}

std::optional<MovableRegion> MovableRegion::FromCorners(const GroundOutline& corners,
                                                        long double step) {
    MovableRegion region;
    region.original_ = DensifyRhumbEdges(UnwrapOutline(corners), step);
    const std::optional<PolygonMeasure> measure = MeasureOutline(region.original_, EdgeKind::Rhumb);
    const std::optional<GeoPoint> centre = RegionCentroid(region.original_);
    if (!measure || !centre || measure->Area <= 0) {
        return std::nullopt;
    }
    region.originalCentre_ = *centre;
    // Longitudes relative to the centre put its meridian at zero, so a move needs one turn for the
    // latitude and one addition for the longitude.
    for (const GeoPoint& p : region.original_) {
        region.originalVectors_.push_back(
            ToAuthalicVector(GeoPoint{p.Latitude, p.Longitude - centre->Longitude}));
    }
    region.originalMapArea_ = MercatorMapArea(region.original_);
    region.figures_.GroundArea = measure->Area;
    // Moving to the starting place fills moved_ and the figures. It reads originalCentre_,
    // originalVectors_ and originalMapArea_, so these must be set by now.
    region.MoveTo(*centre);
    return region;
}

void MovableRegion::MoveTo(GeoPoint centre) {
    centre_ = centre;
    // MoveOutline's rotation, with the authalic vectors of the outline computed once.
    const AuthalicTurn turn(AuthalicLatitude(centre.Latitude) -
                            AuthalicLatitude(originalCentre_.Latitude));
    // Sized before the threads start, since each of them writes only its own elements and none may
    // resize the vector.
    moved_.resize(original_.size());
    ForEachChunk(original_.size(), MinimumVerticesPerThread,
                 [&](std::size_t begin, std::size_t end) {
                     for (std::size_t i = begin; i < end; ++i) {
                         moved_[i] = FromAuthalicVector(turn.Apply(originalVectors_[i]));
                         moved_[i].Longitude += centre.Longitude;
                     }
                 });
    moved_ = UnwrapOutline(std::move(moved_));
    figures_.OriginalMapArea = originalMapArea_;
    figures_.MovedMapArea = MercatorMapArea(moved_);
    figures_.Ratio = figures_.MovedMapArea / figures_.OriginalMapArea;
    figures_.OriginalCentre = originalCentre_;
    figures_.Centre = centre_;
}

void MovableRegion::MeasureGround() {
    figures_.GroundArea = MeasureOutline(moved_, EdgeKind::Rhumb).value_or(PolygonMeasure{}).Area;
}

std::vector<std::string> MovableRegion::FigureLines() const {
    return {"Area on the ground: " + SquareKilometres(figures_.GroundArea),
            "On the map: " + SquareKilometres(figures_.MovedMapArea) + " here, " +
                SquareKilometres(figures_.OriginalMapArea) + " where outlined",
            MapRatioText(centre_.Latitude, figures_.Ratio, originalCentre_.Latitude)};
}
