#include "geodesy/CurveTrace.h"

#include <cmath>

#include "angles/UAngles.h"

namespace {
// Every curve is cut into at least 2^MinDepth pieces before flatness is judged, so that an
// S-bend whose middle happens to lie on the chord is not taken for a straight line.
constexpr int MinDepth = 4;
// 2^-30 of a curve is far below a pixel on any map; deeper halving can only chase a jump.
constexpr int MaxDepth = 30;

struct Sample {
    long double T = 0;
    BitmapPoint Pixel;
};

class Tracer {
  public:
    // The middle of a piece is tested against half the tolerance: on a short piece the curve is
    // nearly a parabola, whose distance from its chord is largest at the middle, and the margin
    // covers what is left.
    Tracer(const GroundCurve& curve, const ScaleReference& ref, long double tolerance)
        : curve_(curve), ref_(ref), midpointTolerance_(tolerance / 2.0L) {}

    Sample At(long double t) const { return Sample{t, GroundToBitmap(curve_(t), ref_)}; }

    // Appends the vertices after `a` up to and including `b`.
    void Trace(const Sample& a, const Sample& b, int depth, OverlayPolyline& out) const {
        const Sample middle = At((a.T + b.T) / 2.0L);
        const long double off = DistanceToSegment(middle.Pixel, a.Pixel, b.Pixel);
        const bool flat = depth >= MinDepth && !(off > midpointTolerance_);
        if (flat || depth >= MaxDepth) {
            out.push_back(b.Pixel);
            return;
        }
        Trace(a, middle, depth + 1, out);
        Trace(middle, b, depth + 1, out);
    }

  private:
    const GroundCurve& curve_;
    const ScaleReference& ref_;
    long double midpointTolerance_;
};
}  // namespace

BitmapPoint GroundToBitmap(GeoPoint place, const ScaleReference& ref) {
    return ProjectedToBitmap(MercatorX(place.Longitude), MercatorY(place.Latitude), ref);
}

long double DistanceToSegment(BitmapPoint p, BitmapPoint a, BitmapPoint b) {
    const long double dx = b.X - a.X;
    const long double dy = b.Y - a.Y;
    const long double length2 = dx * dx + dy * dy;
    long double u = 0;
    if (length2 > 0) {
        u = ((p.X - a.X) * dx + (p.Y - a.Y) * dy) / length2;
        u = u < 0 ? 0 : (u > 1 ? 1 : u);
    }
    return std::hypot(p.X - (a.X + u * dx), p.Y - (a.Y + u * dy));
}

OverlayPolyline TraceCurve(const GroundCurve& curve, const ScaleReference& ref,
                           long double tolerance) {
    const Tracer tracer(curve, ref, tolerance);
    const Sample first = tracer.At(0);
    OverlayPolyline polyline{first.Pixel};
    tracer.Trace(first, tracer.At(1), 0, polyline);
    return polyline;
}
