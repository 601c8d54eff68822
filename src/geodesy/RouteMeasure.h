#pragma once
// The Measure command without widgets: it takes a start place, waits for the end (the next
// place selected in the list or the next click on the map), then holds the two routes until it
// is cleared.

#include <optional>
#include <string>

#include "geodesy/RouteOverlay.h"
#include "model/Calibration.h"
#include "model/TDefinedloc.h"

class RouteMeasure {
  public:
    enum class Stage { Idle, AwaitingEnd, Shown };

    // Routes are traced within `tolerance` bitmap pixels of their projected curves.
    explicit RouteMeasure(long double tolerance = TraceTolerancePixels) : tolerance_(tolerance) {}

    Stage CurrentStage() const { return stage_; }
    bool AwaitingEnd() const { return stage_ == Stage::AwaitingEnd; }

    // Whether Measure can start: on a completed calibration with a place selected (a list line
    // that carries a record).
    static bool CanStart(bool calibrated, const TDefinedloc* selected);

    // Takes `start`, named `name` in the status texts, and waits for the end, dropping any
    // routes shown.
    void Start(const TDefinedloc& start, const std::string& name);

    // Ends at `end` (a list place) or at the clicked pixel, on the map calibrated by `ref`. Only
    // while waiting for the end; otherwise nothing happens and false is returned. When a place
    // is not on the globe (a latitude beyond 90 degrees) no routes are drawn: Message() says
    // why, and the command is idle again.
    bool EndAt(const TDefinedloc& end, const std::string& name, const ScaleReference& ref);
    bool EndAtPixel(std::int32_t x, std::int32_t y, const ScaleReference& ref);

    // Back to idle, routes gone.
    void Clear();

    // The routes while Shown, else nothing.
    const RouteOverlay* Overlay() const { return overlay_ ? &*overlay_ : nullptr; }

    // The status-bar text of the current stage (UTF-8): what to do next, what is shown, or why
    // no routes could be drawn; empty when idle.
    const std::string& Message() const { return message_; }

  private:
    bool Finish(GeoPoint end, const std::string& endName, const ScaleReference& ref);

    long double tolerance_;
    Stage stage_ = Stage::Idle;
    GeoPoint start_;
    std::string startName_;
    std::optional<RouteOverlay> overlay_;
    std::string message_;
};
