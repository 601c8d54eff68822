#include "MapRenderer.h"

#include <QPainter>
#include <QPen>
#include <QPolygonF>
#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <stdexcept>
#include <utility>

#include "PixelFont.h"
#include "angles/UAngles.h"
#include "model/SegmentClip.h"

namespace {

// Outlines are cut to the window widened by this much, so that a line leaving the bitmap keeps
// its true direction up to the edge.
constexpr long double ClipMargin = 2.0L;

// Qt lights the pixel whose square holds a point; half a pixel on, that is the pixel nearest it.
constexpr double HalfPixel = 0.5;

// Labels keep this far from the bitmap's edges and from the line they name; one that finds no
// room at an edge moves in from it by up to LabelSlideSteps steps of LabelSlideStep pixels.
constexpr int LabelMargin = 2;
constexpr int LabelSlideStep = 4;
constexpr int LabelSlideSteps = 12;

struct Window {
    long double West, East, South, North;
};

struct Segment {
    GeoPoint From, To;
};

// The part of the segment inside the window, in lon/lat, if any.
std::optional<Segment> ClipSegment(Segment s, const Window& w) {
    const long double dx = s.To.Longitude - s.From.Longitude;
    const long double dy = s.To.Latitude - s.From.Latitude;
    const std::optional<ClipRange> inside =
        ClipToBox(s.From.Longitude, s.From.Latitude, dx, dy, w.West, w.East, w.South, w.North);
    if (!inside) {
        return std::nullopt;
    }
    const GeoPoint from{s.From.Longitude + inside->Enter * dx,
                        s.From.Latitude + inside->Enter * dy};
    const GeoPoint to{s.From.Longitude + inside->Leave * dx, s.From.Latitude + inside->Leave * dy};
    return Segment{from, to};
}

// Longitudes that jump by more than half the globe between neighbours are brought next to each
// other, so a path crossing the antimeridian stays one connected line (beyond +-180).
GeoPath Unwrapped(const GeoPath& path) {
    GeoPath out = path;
    long double shift = 0;
    for (std::size_t i = 1; i < out.size(); ++i) {
        const long double step = path[i].Longitude - path[i - 1].Longitude;
        if (step > 180) {
            shift -= 360;
        } else if (step < -180) {
            shift += 360;
        }
        out[i].Longitude += shift;
    }
    return out;
}

Window ClipWindow(const MapFrame& frame) {
    return {frame.West() - ClipMargin, frame.East() + ClipMargin, frame.South() - ClipMargin,
            frame.North() + ClipMargin};
}

// The visible runs of a path: consecutive clipped segments that join, in lon/lat.
std::vector<GeoPath> VisibleRuns(const GeoPath& path, const Window& window) {
    std::vector<GeoPath> runs;
    const GeoPath points = Unwrapped(path);
    for (std::size_t i = 1; i < points.size(); ++i) {
        const auto part = ClipSegment({points[i - 1], points[i]}, window);
        if (!part) {
            continue;
        }
        if (runs.empty() || runs.back().back().Longitude != part->From.Longitude ||
            runs.back().back().Latitude != part->From.Latitude) {
            runs.push_back({part->From});
        }
        runs.back().push_back(part->To);
    }
    return runs;
}

QPointF Drawn(const MapFrame& frame, GeoPoint p) {
    const ExactPixel e = frame.ToPixel(p.Latitude, p.Longitude);
    return {static_cast<double>(e.X) + HalfPixel, static_cast<double>(e.Y) + HalfPixel};
}

// Line segments in bitmap pixels, bucketed by the cells of a coarse grid that their bounding
// boxes touch, for nearest-line queries.
class SegmentGrid {
  public:
    static constexpr double Cell = 8;

    void Add(QPointF a, QPointF b) {
        const int x0 = CellOf(std::min(a.x(), b.x())), x1 = CellOf(std::max(a.x(), b.x()));
        const int y0 = CellOf(std::min(a.y(), b.y())), y1 = CellOf(std::max(a.y(), b.y()));
        if (x1 - x0 > 1000 || y1 - y0 > 1000) {
            return;  // far beyond the bitmap; it cannot be near anything drawn
        }
        for (int x = x0; x <= x1; ++x) {
            for (int y = y0; y <= y1; ++y) {
                cells_[{x, y}].push_back({a, b});
            }
        }
    }

    // The distance from p to the nearest segment, or `limit` when none is nearer than that.
    double Distance(QPointF p, double limit) const {
        double best = limit;
        const int reach = static_cast<int>(std::ceil(limit / Cell));
        for (int x = CellOf(p.x()) - reach; x <= CellOf(p.x()) + reach; ++x) {
            for (int y = CellOf(p.y()) - reach; y <= CellOf(p.y()) + reach; ++y) {
                const auto found = cells_.find({x, y});
                if (found == cells_.end()) {
                    continue;
                }
                for (const auto& [a, b] : found->second) {
                    best = std::min(best, ToSegment(p, a, b));
                }
            }
        }
        return best;
    }

  private:
    static int CellOf(double v) { return static_cast<int>(std::floor(v / Cell)); }

    static double ToSegment(QPointF p, QPointF a, QPointF b) {
        const QPointF ab = b - a, ap = p - a;
        const double length = QPointF::dotProduct(ab, ab);
        const double t =
            length == 0 ? 0 : std::clamp(QPointF::dotProduct(ap, ab) / length, 0.0, 1.0);
        const QPointF d = ap - t * ab;
        return std::hypot(d.x(), d.y());
    }

    std::map<std::pair<int, int>, std::vector<std::pair<QPointF, QPointF>>> cells_;
};

std::string DegreeLabel(int degrees, char positive, char negative) {
    const char hemisphere = degrees > 0 ? positive : negative;
    return std::to_string(std::abs(degrees)) + "^" +
           (degrees == 0 ? "" : std::string(1, hemisphere));
}

int FirstMultiple(long double from, int step) {
    return static_cast<int>(std::ceil(from / step)) * step;
}

}  // namespace

MapRenderer::MapRenderer(const MapFrame& frame)
    : frame_(frame), image_(frame.Width(), frame.Height(), QImage::Format_RGB888) {
    image_.fill(Qt::white);
}

void MapRenderer::DrawGraticule(int stepDegrees) {
    QPainter painter(&image_);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(QPen(GraticuleColour, 0));
    for (int lon = FirstMultiple(frame_.West(), stepDegrees); lon <= frame_.East();
         lon += stepDegrees) {
        const double x = static_cast<double>(frame_.ToPixel(0, lon).X) + HalfPixel;
        painter.drawLine(QPointF(x, 0), QPointF(x, frame_.Height()));
    }
    for (int lat = FirstMultiple(frame_.South(), stepDegrees); lat <= frame_.North();
         lat += stepDegrees) {
        const double y = static_cast<double>(frame_.ToPixel(lat, 0).Y) + HalfPixel;
        painter.drawLine(QPointF(0, y), QPointF(frame_.Width(), y));
    }
}

void MapRenderer::DrawOutlines(const std::vector<GeoPath>& paths) {
    for (const GeoPath& path : paths) {
        DrawPath(path);
    }
}

void MapRenderer::DrawPath(const GeoPath& path) {
    QPainter painter(&image_);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(QPen(OutlineColour, 0));
    for (const GeoPath& run : VisibleRuns(path, ClipWindow(frame_))) {
        QPolygonF line;
        for (const GeoPoint& p : run) {
            line << Drawn(frame_, p);
        }
        painter.drawPolyline(line);
    }
}

void MapRenderer::DrawAwayFrom(const std::vector<GeoPath>& paths,
                               const std::vector<GeoPath>& others, long double distance) {
    const Window window = ClipWindow(frame_);
    SegmentGrid grid;
    for (const GeoPath& other : others) {
        for (const GeoPath& run : VisibleRuns(other, window)) {
            for (std::size_t i = 1; i < run.size(); ++i) {
                grid.Add(Drawn(frame_, run[i - 1]), Drawn(frame_, run[i]));
            }
        }
    }
    // Pieces of at most half a pixel, each judged by its middle.
    const double limit = static_cast<double>(distance);
    for (const GeoPath& path : paths) {
        for (const GeoPath& run : VisibleRuns(path, window)) {
            GeoPath piece;
            bool awayBefore = false;
            std::optional<GeoPoint> previousFrom;
            for (std::size_t i = 1; i < run.size(); ++i) {
                const QPointF a = Drawn(frame_, run[i - 1]), b = Drawn(frame_, run[i]);
                const double length = std::hypot(b.x() - a.x(), b.y() - a.y());
                const int parts = std::max(1, static_cast<int>(std::ceil(length * 2)));
                const auto along = [&](int k) {
                    const long double t = static_cast<long double>(k) / parts;
                    return GeoPoint{
                        run[i - 1].Longitude + (run[i].Longitude - run[i - 1].Longitude) * t,
                        run[i - 1].Latitude + (run[i].Latitude - run[i - 1].Latitude) * t};
                };
                for (int k = 0; k < parts; ++k) {
                    const GeoPoint from = along(k), to = along(k + 1);
                    const QPointF middle = (Drawn(frame_, from) + Drawn(frame_, to)) / 2;
                    const bool away = grid.Distance(middle, limit) >= limit;
                    // A stretch starts one piece before it leaves the other lines and ends one
                    // piece after it meets them again, so that it joins them.
                    if (away && piece.empty()) {
                        piece.push_back(previousFrom.value_or(from));
                        if (previousFrom) {
                            piece.push_back(from);
                        }
                    }
                    if (away || awayBefore) {
                        piece.push_back(to);
                    }
                    if (!away && awayBefore) {
                        DrawPath(piece);
                        piece.clear();
                    }
                    awayBefore = away;
                    previousFrom = from;
                }
            }
            if (piece.size() > 1) {
                DrawPath(piece);
            }
        }
    }
}

void MapRenderer::DrawRing(LatLong place, QColor colour) {
    const int cx = frame_.Column(place.Longitude);
    const int cy = frame_.Row(place.Latitude);
    for (int dy = -RingReach; dy <= RingReach; ++dy) {
        for (int dx = -RingReach; dx <= RingReach; ++dx) {
            const int d = dx * dx + dy * dy;
            const int x = cx + dx, y = cy + dy;
            // Outlines cross the ring unbroken: the ring marks the place, it hides nothing.
            if (d >= RingInnerSquared && d <= RingOuterSquared && image_.valid(x, y) &&
                image_.pixelColor(x, y) != OutlineColour) {
                image_.setPixelColor(x, y, colour);
            }
        }
    }
}

bool MapRenderer::IsClear(const QRect& box) const {
    if (!image_.rect().contains(box)) {
        return false;
    }
    for (const QRect& label : labels_) {
        if (label.intersects(box)) {
            return false;
        }
    }
    const QRgb white = qRgb(255, 255, 255), grey = GraticuleColour.rgb();
    for (int y = box.top(); y <= box.bottom(); ++y) {
        for (int x = box.left(); x <= box.right(); ++x) {
            const QRgb pixel = image_.pixel(x, y);
            if (pixel != white && pixel != grey) {
                return false;
            }
        }
    }
    return true;
}

bool MapRenderer::PlaceLabel(const std::string& text, const std::vector<QPoint>& candidates) {
    const QSize size(TextWidth(text), GlyphHeight);
    for (const QPoint& topLeft : candidates) {
        const QRect box = QRect(topLeft, size).adjusted(-1, -1, 1, 1);  // with a rim of ground
        if (!IsClear(box)) {
            continue;
        }
        // The graticule under the label gives way to it, so the digits stand on white.
        QPainter(&image_).fillRect(box, Qt::white);
        ForEachInkPixel(text, [&](int x, int y) {
            image_.setPixelColor(topLeft.x() + x, topLeft.y() + y, GraticuleColour);
        });
        labels_.push_back(box);
        return true;
    }
    return false;
}

std::vector<std::string> MapRenderer::DrawGraticuleLabels(int stepDegrees) {
    std::vector<std::string> unplaced;
    // Where an edge is taken, the label moves in from it a few pixels at a time, still beside
    // its line; each step tries every place at the edges before going further in. A label keeps
    // to the same side of its line as the others where it can, so that it reads as that line's.
    struct Spot {
        QPoint AtEdge;
        QPoint Inward;
    };
    const auto candidates = [](const std::vector<Spot>& spots) {
        std::vector<QPoint> all;
        for (int step = 0; step <= LabelSlideSteps; ++step) {
            for (const Spot& spot : spots) {
                all.push_back(spot.AtEdge + spot.Inward * (step * LabelSlideStep));
            }
        }
        return all;
    };
    const int bottom = frame_.Height() - LabelMargin - GlyphHeight;
    const QPoint up(0, -1), down(0, 1), left(-1, 0), right(1, 0);
    for (int lon = FirstMultiple(frame_.West(), stepDegrees); lon <= frame_.East();
         lon += stepDegrees) {
        const std::string text = DegreeLabel(lon, 'E', 'W');
        const int x = frame_.Column(lon);
        const int after = x + LabelMargin, before = x - LabelMargin - TextWidth(text) + 1;
        const std::vector<Spot> spots{{{after, bottom}, up},
                                      {{after, LabelMargin}, down},
                                      {{before, bottom}, up},
                                      {{before, LabelMargin}, down}};
        if (!PlaceLabel(text, candidates(spots))) {
            unplaced.push_back(text);
        }
    }
    const int farEdge = frame_.Width() - LabelMargin;
    for (int lat = FirstMultiple(frame_.South(), stepDegrees); lat <= frame_.North();
         lat += stepDegrees) {
        const std::string text = DegreeLabel(lat, 'N', 'S');
        const int y = frame_.Row(lat);
        const int above = y - LabelMargin - GlyphHeight + 1, below = y + LabelMargin;
        const int farRight = farEdge - TextWidth(text) + 1;
        const std::vector<Spot> spots{{{LabelMargin, above}, right},
                                      {{farRight, above}, left},
                                      {{LabelMargin, below}, right},
                                      {{farRight, below}, left}};
        if (!PlaceLabel(text, candidates(spots))) {
            unplaced.push_back(text);
        }
    }
    return unplaced;
}

void MapRenderer::Save(const std::string& path) const {
    if (!image_.save(QString::fromStdString(path), "BMP")) {
        throw std::runtime_error("cannot write " + path);
    }
}
