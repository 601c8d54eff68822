#include "MapRenderer.h"

#include <QPainter>
#include <QPen>
#include <QPolygonF>
#include <cmath>
#include <optional>
#include <stdexcept>

namespace {

// Outlines are cut to the window widened by this much, so that a line leaving the bitmap keeps
// its true direction up to the edge.
constexpr long double ClipMargin = 2.0L;

struct Window {
    long double West, East, South, North;
};

struct Segment {
    GeoPoint From, To;
};

// Liang-Barsky: the part of the segment inside the window, in lon/lat, if any.
std::optional<Segment> ClipSegment(Segment s, const Window& w) {
    const long double dx = s.To.Longitude - s.From.Longitude;
    const long double dy = s.To.Latitude - s.From.Latitude;
    const long double p[4] = {-dx, dx, -dy, dy};
    const long double q[4] = {s.From.Longitude - w.West, w.East - s.From.Longitude,
                              s.From.Latitude - w.South, w.North - s.From.Latitude};
    long double enter = 0, leave = 1;
    for (int i = 0; i < 4; ++i) {
        if (p[i] == 0) {
            if (q[i] < 0) {
                return std::nullopt;  // parallel to this edge and outside it
            }
            continue;
        }
        const long double t = q[i] / p[i];
        if (p[i] < 0) {
            enter = std::max(enter, t);
        } else {
            leave = std::min(leave, t);
        }
    }
    if (enter > leave) {
        return std::nullopt;
    }
    const GeoPoint from{s.From.Longitude + enter * dx, s.From.Latitude + enter * dy};
    const GeoPoint to{s.From.Longitude + leave * dx, s.From.Latitude + leave * dy};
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

}  // namespace

MapRenderer::MapRenderer(const MapFrame& frame)
    : frame_(frame), image_(frame.Width(), frame.Height(), QImage::Format_RGB888) {
    image_.fill(Qt::white);
}

void MapRenderer::DrawGraticule(int stepDegrees) {
    QPainter painter(&image_);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(QPen(GraticuleColour, 0));
    const auto first = [stepDegrees](long double from) {
        return static_cast<int>(std::ceil(from / stepDegrees)) * stepDegrees;
    };
    for (int lon = first(frame_.West()); lon <= frame_.East(); lon += stepDegrees) {
        const double x = static_cast<double>(frame_.ToPixel(0, lon).X);
        painter.drawLine(QPointF(x, 0), QPointF(x, frame_.Height()));
    }
    for (int lat = first(frame_.South()); lat <= frame_.North(); lat += stepDegrees) {
        const double y = static_cast<double>(frame_.ToPixel(lat, 0).Y);
        painter.drawLine(QPointF(0, y), QPointF(frame_.Width(), y));
    }
}

void MapRenderer::DrawOutlines(const std::vector<GeoPath>& paths) {
    for (const GeoPath& path : paths) {
        DrawPath(path);
    }
}

void MapRenderer::DrawPath(const GeoPath& path) {
    const Window window{frame_.West() - ClipMargin, frame_.East() + ClipMargin,
                        frame_.South() - ClipMargin, frame_.North() + ClipMargin};
    const auto pixel = [this](GeoPoint p) {
        const ExactPixel e = frame_.ToPixel(p.Latitude, p.Longitude);
        return QPointF(static_cast<double>(e.X), static_cast<double>(e.Y));
    };
    QPainter painter(&image_);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(QPen(OutlineColour, 0));
    const GeoPath points = Unwrapped(path);
    QPolygonF run;  // consecutive visible segments, drawn as one polyline
    for (std::size_t i = 1; i < points.size(); ++i) {
        const auto part = ClipSegment({points[i - 1], points[i]}, window);
        if (!part) {
            continue;
        }
        const QPointF from = pixel(part->From);
        if (run.isEmpty() || run.back() != from) {
            if (run.size() > 1) {
                painter.drawPolyline(run);
            }
            run = QPolygonF{from};
        }
        run << pixel(part->To);
    }
    if (run.size() > 1) {
        painter.drawPolyline(run);
    }
}

void MapRenderer::DrawDot(GeoPoint place, QColor colour) {
    const int cx = frame_.Column(place.Longitude);
    const int cy = frame_.Row(place.Latitude);
    const int limit = DotRadius * DotRadius + DotRadius / 2;  // a round disc, not a diamond
    for (int dy = -DotRadius; dy <= DotRadius; ++dy) {
        for (int dx = -DotRadius; dx <= DotRadius; ++dx) {
            const int x = cx + dx, y = cy + dy;
            if (dx * dx + dy * dy <= limit && image_.valid(x, y)) {
                image_.setPixelColor(x, y, colour);
            }
        }
    }
}

void MapRenderer::Save(const std::string& path) const {
    if (!image_.save(QString::fromStdString(path), "BMP")) {
        throw std::runtime_error("cannot write " + path);
    }
}
