/*
 * Draws a scale bar as a child widget laid over the map canvas. The menu toggle, cursor moves,
 * view changes and the window's coreChanged signal lead to Follow, which stores the cursor, plans
 * the bars afresh and then places and shows the widget or hides it. paintEvent plans nothing: it
 * draws the stored plans at the current zoom. An empty kilometres_ is the sign that nothing is to
 * be shown, whatever miles_ holds.
 */
#include "ui/ScaleBarOverlay.h"

#include <QAction>
#include <QFontMetrics>
#include <QLocale>
#include <QMenu>
#include <QPainter>
#include <algorithm>
#include <cmath>

#include "geodesy/RegionRaster.h"
#include "ui/CoreText.h"
#include "ui/MapCanvas.h"
#include "ui/U_Quillmap.h"

namespace {
// The longest bar, in screen pixels: long enough to read, short enough to leave the map seen.
constexpr int LongestBar = 180;
constexpr int Margin = 6;     // from the map area's edges, and inside the box
constexpr int BarHeight = 5;  // the bar's thickness
constexpr int Gap = 3;        // between a bar and its text
}  // namespace

ScaleBarOverlay::ScaleBarOverlay(const WindowParts& parts)
    : QWidget(&parts.Map),
      core_(parts.Core),
      map_(parts.Map),
      showMiles_(QLocale().measurementSystem() != QLocale::MetricSystem) {
    setObjectName(QStringLiteral("ScaleBarOverlay"));
    // The widget lies over the canvas, so without this it would take the mouse events meant for
    // the map under it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    hide();
    ScaleBarAction = parts.Menus.View->addAction(QStringLiteral("Scale &bar"));
    ScaleBarAction->setObjectName(QStringLiteral("ScaleBarAction"));
    ScaleBarAction->setCheckable(true);
    connect(ScaleBarAction, &QAction::toggled, this, [this] { Follow(cursor_); });
    MapCanvas* map = &map_;
    connect(&parts.Window, &TForm1::coreChanged, this, &ScaleBarOverlay::Refresh);
    connect(map, &MapCanvas::cursorMoved, this, [this](QPoint at) { Follow(at); });
    connect(map, &MapCanvas::cursorLeft, this, [this] { Follow(std::nullopt); });
    connect(map, &MapCanvas::viewChanged, this, [this] { Follow(cursor_); });
}

void ScaleBarOverlay::SetMiles(bool miles) {
    showMiles_ = miles;
    Follow(cursor_);
}

void ScaleBarOverlay::Refresh() {
    Follow(cursor_);
}

void ScaleBarOverlay::Follow(std::optional<QPoint> cursor) {
    cursor_ = cursor;
    const MapCanvas& map = map_;
    const MapBasis basis = CurrentMapBasis(core_, map_);
    // Dropped first, so that an unchecked action, a lost calibration or an empty bitmap leaves no
    // older plan behind and the widget hides below.
    kilometres_.reset();
    miles_.reset();
    if (ScaleBarAction->isChecked() && basis.Calibrated && !map.Bitmap().isNull()) {
        const QRect area = map.VisibleBitmapArea();
        const QPoint at = cursor && map.OverBitmap(*cursor) ? *cursor : area.center();
        const ViewTransform& view = map.Transform();
        // The middle of the visible map; the bitmap's middle row when the map is smaller.
        const long double row = std::clamp(view.BitmapY(at.y() + 0.5L), 0.0L,
                                           static_cast<long double>(map.Bitmap().height()));
        const long double latitude = BitmapToGround(BitmapPoint{0, row}, basis.Reference).Latitude;
        // Dividing by the zoom turns screen pixels into bitmap pixels: at zoom 2 a bar may cover
        // at most 180 / 2 = 90 of them.
        const long double longest = LongestBar / view.Zoom();
        kilometres_ = PlanScaleBar(latitude, basis.Reference, longest, false);
        if (showMiles_) {
            miles_ = PlanScaleBar(latitude, basis.Reference, longest, true);
        }
    }
    if (!kilometres_) {
        hide();
        return;
    }
    const QFontMetrics metrics(font());
    const int lines = miles_ ? 3 : 2;
    const int bars = miles_ ? 2 : 1;
    const int width = LongestBar + 2 * Margin;
    // paintEvent steps down by these same amounts, so the two must change together. Two bars take
    // 2 * 6 + 2 * (5 + 3) = 28 pixels and three text lines, the last one for the latitude.
    const int height = 2 * Margin + bars * (BarHeight + Gap) + lines * metrics.height();
    const QRect area = map.VisibleBitmapArea();
    setGeometry(area.left() + Margin, area.bottom() + 1 - Margin - height, width, height);
    show();
    raise();
    update();
}

void ScaleBarOverlay::paintEvent(QPaintEvent*) {
    if (!kilometres_) {
        return;
    }
    QPainter painter(this);
    painter.fillRect(rect(), QColor(255, 255, 255, 215));
    painter.setPen(QColor(90, 90, 90));
    // drawRect's outline reaches one pixel beyond the rectangle's width and height, so the right
    // and bottom edges would be cut off without the - 1.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
    const QFontMetrics metrics(font());
    const qreal zoom = static_cast<qreal>(map_.Transform().Zoom());
    int y = Margin;
    const auto bar = [&](const ScaleBarPlan& plan) {
        const qreal length = static_cast<qreal>(plan.BitmapLength) * zoom;
        painter.fillRect(QRectF(Margin, y, length, BarHeight), Qt::black);
        // White inside a one-pixel black rim, so that the colour change marks half the length.
        painter.fillRect(QRectF(Margin + length / 2, y + 1, length / 2 - 1, BarHeight - 2),
                         Qt::white);
        y += BarHeight + Gap;
        painter.setPen(Qt::black);
        painter.drawText(Margin, y + metrics.ascent(), FromCore(plan.Label));
        y += metrics.height();
    };
    bar(*kilometres_);
    if (miles_) {
        bar(*miles_);
    }
    painter.drawText(Margin, y + metrics.ascent(), FromCore(kilometres_->LatitudeLabel));
}
