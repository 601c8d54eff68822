/*
 * Fills the status bar's row of labels with the map's zoom and what lies under the cursor: the
 * pixel, its angles, its degrees and its scale. Cursor movements hand their point straight to
 * Show, while a change of view, core or page carries no point, so Refresh works one out first.
 * Show turns the point into a bitmap pixel, asks the core for that pixel's readout and lets
 * ReadoutTexts word both. No point is kept between calls, so each update starts from the map's
 * present state.
 */
#include "ui/CursorReadout.h"

#include <QBoxLayout>
#include <QCursor>
#include <QLabel>
#include <QTabWidget>

#include "platform/ValueText.h"
#include "ui/CoreText.h"
#include "ui/MapCanvas.h"
#include "ui/U_Quillmap.h"

namespace {

// A number with `decimals` places and the user's decimal separator, as the settings file has.
QString Decimal(long double value, int decimals) {
    // QString::number writes a '.' whatever the locale and adds no group separators, so the
    // replacement touches only the decimal point.
    QString text = QString::number(static_cast<double>(value), 'f', decimals);
    return text.replace(QLatin1Char('.'), QLatin1Char(UserDecimalSeparator()));
}

}  // namespace

QString ZoomText(long double zoom) {
    QString text = Decimal(zoom * 100, 1);
    // A whole percentage loses its ",0" or ".0": zoom 1 gives "100.0" and shows as "100 %", while
    // 0.125 stays "12.5 %".
    if (text.endsWith(QLatin1Char(UserDecimalSeparator()) + QStringLiteral("0"))) {
        text.chop(2);
    }
    return text + QStringLiteral(" %");
}

// Either argument may be missing; its texts then stay empty, which Show takes as the sign to hide
// their labels.
CursorTexts ReadoutTexts(std::optional<PixelPosition> pixel,
                         const std::optional<ClickedPointReadout>& readout) {
    CursorTexts texts;
    if (pixel) {
        texts.Pixel = QStringLiteral("X=%1, Y=%2").arg(pixel->X).arg(pixel->Y);
    }
    if (readout) {
        texts.Angles = FromCore(readout->AnglesText);
        // Under a decimal comma, "; " keeps the two numbers apart.
        const QString separator =
            UserDecimalSeparator() == ',' ? QStringLiteral("; ") : QStringLiteral(", ");
        texts.Degrees =
            QStringLiteral("%1\u00b0%2%3\u00b0")
                .arg(Decimal(readout->Latitude, 6), separator, Decimal(readout->Longitude, 6));
        texts.Scale =
            QStringLiteral("scale %1 \u00d7 the equator's").arg(Decimal(readout->ScaleFactor, 2));
    }
    return texts;
}

CursorReadout::CursorReadout(const WindowParts& parts)
    : QObject(&parts.Window), core_(parts.Core), map_(parts.Map) {
    setObjectName(QStringLiteral("CursorReadout"));
    QHBoxLayout* row = parts.Menus.ReadoutRow;
    QWidget* lines = row->parentWidget();
    const auto label = [lines, row](const char* name) {
        auto* label = new QLabel(lines);
        label->setObjectName(QString::fromLatin1(name));
        row->addWidget(label);
        return label;
    };
    zoom_ = label("ZoomLbl");
    pixel_ = label("CursorPixelLbl");
    angles_ = label("CursorAnglesLbl");
    degrees_ = label("CursorDegreesLbl");
    scale_ = label("CursorScaleLbl");
    row->addStretch(1);
    // Needs all five labels to exist, as it sets the text of each.
    Show(std::nullopt);
    const MapCanvas* map = &parts.Map;
    connect(map, &MapCanvas::cursorMoved, this, [this](QPoint point) { Show(point); });
    connect(map, &MapCanvas::cursorLeft, this, [this] { Show(std::nullopt); });
    connect(map, &MapCanvas::viewChanged, this, &CursorReadout::Refresh);
    connect(&parts.Window, &TForm1::coreChanged, this, &CursorReadout::Refresh);
    // The readout belongs to the map: on another page the status bar shows none of it.
    if (auto* pages = parts.Window.findChild<QTabWidget*>(QStringLiteral("PageControl1"))) {
        connect(pages, &QTabWidget::currentChanged, this, &CursorReadout::Refresh);
    }
}

void CursorReadout::Show(std::optional<QPoint> point) {
    // Hidden while the map page is not in front (the map is visible only on it).
    const bool onMapPage = map_.isVisible();
    zoom_->setText(onMapPage ? ZoomText(map_.Transform().Zoom()) : QString());
    zoom_->setVisible(onMapPage);
    if (!onMapPage) {
        // Without a point, the four cursor texts below come out empty and their labels hide.
        point.reset();
    }
    const bool over = point && map_.OverBitmap(*point);
    const std::optional<PixelPosition> pixel =
        over ? std::optional<PixelPosition>(map_.PixelAt(*point)) : std::nullopt;
    // The core may have no readout for a pixel on the bitmap; X and Y then show alone.
    const CursorTexts texts =
        ReadoutTexts(pixel, pixel ? core_.ClickReadout(pixel->X, pixel->Y) : std::nullopt);
    pixel_->setText(texts.Pixel);
    angles_->setText(texts.Angles);
    degrees_->setText(texts.Degrees);
    scale_->setText(texts.Scale);
    for (QLabel* label : {pixel_, angles_, degrees_, scale_}) {
        label->setVisible(!label->text().isEmpty());
    }
}

void CursorReadout::Refresh() {
    if (map_.KeyboardFocused()) {
        Show(map_.CrosshairPoint());  // the keyboard's pixel, wherever the mouse is
        return;
    }
    // The map may have moved under a still mouse, so the position is asked for afresh; outside the
    // map it counts as no point.
    const QPoint point = map_.mapFromGlobal(QCursor::pos());
    Show(map_.isVisible() && map_.rect().contains(point) ? std::optional<QPoint>(point)
                                                         : std::nullopt);
}
