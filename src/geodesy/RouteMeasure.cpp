/*
 * Keeps the stage, the routes and the status text in step. Start arms the wait, EndAt and
 * EndAtPixel each reduce their end to degrees and hand it to Finish, and Clear resets. The overlay
 * holds a value only in the Shown stage.
 */
#include "geodesy/RouteMeasure.h"

bool RouteMeasure::CanStart(bool calibrated, const TDefinedloc* selected) {
    return calibrated && selected != nullptr;
}

void RouteMeasure::Start(const TDefinedloc& start, const std::string& name) {
    stage_ = Stage::AwaitingEnd;
    start_ = GeoPoint{start.Latitude, start.Longitude};
    startName_ = name;
    overlay_.reset();
    message_ = "Measure from " + startName_ +
               ": select the end in the list or click it on the map (Esc cancels).";
}

bool RouteMeasure::EndAt(const TDefinedloc& end, const std::string& name,
                         const ScaleReference& ref) {
    return Finish(GeoPoint{end.Latitude, end.Longitude}, name, ref);
}

bool RouteMeasure::EndAtPixel(std::int32_t x, std::int32_t y, const ScaleReference& ref) {
    GeoPoint end;
    PixelToAngles(x, y, ref, end.Latitude, end.Longitude);
    return Finish(end, "the clicked point", ref);
}

bool RouteMeasure::Finish(GeoPoint end, const std::string& endName, const ScaleReference& ref) {
    if (stage_ != Stage::AwaitingEnd) {
        return false;
    }
    overlay_ = TraceRoute(start_, end, ref, tolerance_);
    // TraceRoute is empty when either place is off the globe; Start does not check its place, so a
    // bad start also ends up here.
    if (!overlay_) {
        stage_ = Stage::Idle;
        message_ = "No route from " + startName_ + " to " + endName +
                   ": a latitude lies beyond 90 degrees.";
        // True although nothing is drawn, because the end was taken and the wait is over.
        return true;
    }
    stage_ = Stage::Shown;
    message_ = "Routes from " + startName_ + " to " + endName + "; Esc clears them.";
    return true;
}

void RouteMeasure::Clear() {
    stage_ = Stage::Idle;
    overlay_.reset();
    message_.clear();
}
