/*
 * Lets the user outline regions on the map canvas and drag them about, through an event filter
 * that gets the canvas's mouse events first. Presses and freehand moves gather corners in bitmap
 * coordinates, CloseOutline turns them into a region on the ground, and each step of a drag moves
 * that region, projects its outline back onto the bitmap and resamples its picture. State changes
 * end in Redraw, which rebuilds the tool's one map layer and then brings the panel and the actions
 * into line. dragged_ and shown_ are positions in regions_, so code that reorders or empties that
 * list must set them anew.
 */
#include "ui/TrueSizeTool.h"

#include <QAction>
#include <QBoxLayout>
#include <QEvent>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QShortcut>
#include <algorithm>
#include <cmath>

#include "geodesy/CurveTrace.h"
#include "geodesy/OutlineCrossing.h"
#include "model/MapOverlay.h"
#include "platform/Messages.h"
#include "ui/CoreText.h"
#include "ui/MapCanvas.h"
#include "ui/RhumbLineTool.h"
#include "ui/U_Quillmap.h"

namespace {
const QString LayerName = QStringLiteral("true size");
// The moved regions' outlines in a green that the bundled maps do not use; where they were
// outlined in a thin grey; the outline being drawn in the colour of the moved ones.
constexpr OverlayColour MovedColour{0, 150, 70, 255};
constexpr OverlayColour OriginalColour{90, 90, 90, 255};
constexpr double MovedPenWidth = 2;
constexpr double OriginalPenWidth = 1;
// A freehand outline takes a corner each time the cursor has gone this far (screen pixels).
constexpr int FreehandSpacing = 3;
// A move that would take any part of the region this close to a pole is not made: the map
// cannot show it, and its pixels would run off to infinity.
constexpr long double PoleMargin = 89.5L;
constexpr int PanelMargin = 6;

const char* const CrossingMessage =
    "The outline crosses itself, so it encloses no single region. Outline the region again "
    "without crossing its own edges.";
const char* const NoAreaMessage = "The outline encloses no area. Outline the region again.";

// The pixels of a map of `size` that a region outlined by `outline` reads, with a margin for
// the bilinear reads at its edge; at least one pixel, the nearest, where it lies off the map.
QRect SourceWindow(const std::vector<BitmapPoint>& outline, QSize size) {
    constexpr long double Margin = 4;
    if (outline.empty()) {
        return QRect(0, 0, 1, 1);
    }
    const BitmapBounds bounds = BoundsOf(outline);
    // The start is held to the last pixel and the end to at least one past the start, so a map
    // with pixels gives a window with pixels. For a width of 100, an outline from 150 to 160 gives
    // 99 and 100, which is the last column alone.
    const auto from = [](long double v, int length) {
        return static_cast<int>(std::clamp(std::floor(v - Margin), 0.0L, length - 1.0L));
    };
    const auto to = [](long double v, int first, int length) {
        return static_cast<int>(
            std::clamp(std::ceil(v + Margin), first + 1.0L, static_cast<long double>(length)));
    };
    const int x = from(bounds.Left, size.width());
    const int y = from(bounds.Top, size.height());
    // This constructor counts the second corner as inside the rectangle, while `to` gives one past
    // the end, hence the - 1. Bounds of 10.5 and 20.2 give 6 and 25, so columns 6 to 24 are taken.
    return QRect(QPoint(x, y), QPoint(to(bounds.Right, x, size.width()) - 1,
                                      to(bounds.Bottom, y, size.height()) - 1));
}
}  // namespace

// One outlined region with what its drawing needs. OriginalOutline and the resampler stay as they
// were made; a move replaces MovedOutline and Picture together, so that the hit test and the
// drawing agree.
struct TrueSizeTool::Placed {
    MovableRegion Region;
    RegionResampler Resampler;
    std::vector<BitmapPoint> OriginalOutline;  // on the bitmap
    std::vector<BitmapPoint> MovedOutline;
    ImageOverlay Picture;
    // For a map kept at less than 32 bits a pixel: the part of it that the region's pixels come
    // from, in RGB32, made at its first drawing.
    QImage Source;
    QPoint SourceAt;
};

TrueSizeTool::TrueSizeTool(const WindowParts& parts, RhumbLineTool& rhumbLine)
    : QObject(&parts.Window),
      window_(parts.Window),
      core_(parts.Core),
      map_(parts.Map),
      rhumbLine_(rhumbLine) {
    setObjectName(QStringLiteral("TrueSizeTool"));
    TForm1& form = parts.Window;
    QMenu* menu = parts.Menus.Tools;
    menu->addSeparator();
    TrueSizeAction = menu->addAction(QStringLiteral("True &size"));
    TrueSizeAction->setObjectName(QStringLiteral("TrueSizeAction"));
    TrueSizeAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_U));
    connect(TrueSizeAction, &QAction::triggered, this, [this] { Start(); });
    ClearOverlaysAction = menu->addAction(QStringLiteral("&Clear overlays"));
    ClearOverlaysAction->setObjectName(QStringLiteral("ClearOverlaysAction"));
    connect(ClearOverlaysAction, &QAction::triggered, this, [this] { ClearOverlays(); });

    const auto shortcut = [&](Qt::Key key, const char* name, void (TrueSizeTool::*slot)()) {
        auto* s = new QShortcut(QKeySequence(key), &form);
        s->setObjectName(QString::fromLatin1(name));
        s->setEnabled(false);
        connect(s, &QShortcut::activated, this, slot);
        // Qt sends this signal instead of activated when another enabled shortcut has the same
        // key, so without it the key would do nothing here.
        connect(s, &QShortcut::activatedAmbiguously, this, slot);
        return s;
    };
    escape_ = shortcut(Qt::Key_Escape, "TrueSizeEscapeShortcut", &TrueSizeTool::Escape);
    enter_ = shortcut(Qt::Key_Enter, "TrueSizeEnterShortcut", &TrueSizeTool::CloseOutline);
    returnKey_ = shortcut(Qt::Key_Return, "TrueSizeReturnShortcut", &TrueSizeTool::CloseOutline);

    StatusLabel = new QLabel(&form);
    StatusLabel->setObjectName(QStringLiteral("TrueSizeStatusLabel"));
    StatusLabel->hide();
    parts.Menus.ToolRow->insertWidget(0, StatusLabel, 1);
    Panel = new QLabel(&map_);
    Panel->setObjectName(QStringLiteral("TrueSizePanel"));
    Panel->setAttribute(Qt::WA_TransparentForMouseEvents);
    Panel->setStyleSheet(
        QStringLiteral("QLabel { background: rgba(255, 255, 255, 225); color: black;"
                       " border: 1px solid #5a5a5a; padding: 3px; }"));
    Panel->hide();
    // The panel is placed in the canvas's own coordinates, so a zoom or a scroll means placing it
    // again.
    connect(&map_, &MapCanvas::viewChanged, this, [this] { ShowPanel(); });
    // The rhumb line counts among the overlays that Esc and Clear overlays remove, so its coming
    // or going can change what is enabled.
    connect(&rhumbLine, &RhumbLineTool::changed, this, [this] { UpdateEnabled(); });
    connect(&form, &TForm1::coreChanged, this, &TrueSizeTool::Refresh);
    map_.installEventFilter(this);
    // Read before UpdateEnabled, which takes the calibration from basis_.
    basis_ = CurrentMapBasis(core_, map_);
    UpdateEnabled();
}

// Defined here, where Placed is a complete type, because the unique_ptrs in regions_ need that to
// delete their objects.
TrueSizeTool::~TrueSizeTool() = default;

const MovableRegion& TrueSizeTool::Region(std::size_t index) const {
    return regions_.at(index)->Region;
}

// Begins a fresh outline and drops the corners of one under way; regions already closed stay.
// Without a calibration there is no way from bitmap to ground, so nothing starts.
void TrueSizeTool::Start() {
    if (!basis_.Calibrated) {
        return;
    }
    outlining_ = true;
    freehand_ = false;
    corners_.clear();
    ShowPrompt(true);
    Redraw();
}

void TrueSizeTool::CloseOutline() {
    if (!outlining_) {
        return;
    }
    // Copied because the member is emptied before the corners are checked and converted.
    std::vector<BitmapPoint> corners = corners_;
    if (corners.size() < 3) {
        return;  // keeps outlining: a double-click on the first corners closes nothing yet
    }
    // From here outlining is over whatever the checks below decide: a refused outline has to be
    // begun again through Start.
    outlining_ = false;
    freehand_ = false;
    corners_.clear();
    ShowPrompt(false);
    if (OutlineCrossesItself(corners)) {
        Redraw();
        ShowMessage(CrossingMessage);
        return;
    }
    GroundOutline ground;
    for (const BitmapPoint& corner : corners) {
        ground.push_back(BitmapToGround(corner, basis_.Reference));
    }
    std::optional<MovableRegion> region = MovableRegion::FromCorners(UnwrapOutline(ground));
    if (!region) {
        Redraw();
        ShowMessage(NoAreaMessage);
        return;
    }
    // Measured here and at the end of a drag, not at each step of one.
    region->MeasureGround();
    auto placed = std::make_unique<Placed>(
        Placed{*region,
               RegionResampler(region->Original(), region->OriginalCentre(), basis_.Reference),
               OutlineOnBitmap(region->Original(), basis_.Reference),
               {},
               {},
               {},
               {}});
    // A new region lies where it was outlined, so it can be grabbed at once, while its Picture
    // stays null until the first move.
    placed->MovedOutline = placed->OriginalOutline;
    regions_.push_back(std::move(placed));
    shown_ = regions_.size() - 1;
    Redraw();
}

// With both an outline under way and finished regions it takes two presses: the first drops the
// outline, the second clears the rest.
void TrueSizeTool::Escape() {
    if (outlining_) {
        outlining_ = false;
        freehand_ = false;
        corners_.clear();
        ShowPrompt(false);
        Redraw();
        return;
    }
    ClearOverlays();
}

void TrueSizeTool::ShowPrompt(bool on) {
    StatusLabel->setText(
        on ? QStringLiteral("True size: click the corners of a region, double-click or "
                            "press Enter to close it; Shift-drag outlines it freehand; Esc "
                            "cancels.")
           : QString());
    StatusLabel->setVisible(on);
}

void TrueSizeTool::ClearOverlays() {
    ShowPrompt(false);
    outlining_ = false;
    freehand_ = false;
    corners_.clear();
    regions_.clear();
    // Both positions go with the list they point into. All this is emptied before the rhumb line
    // is cleared, since a changed signal from there runs UpdateEnabled on this state.
    dragged_.reset();
    shown_.reset();
    rhumbLine_.Clear();
    Redraw();
}

void TrueSizeTool::Refresh() {
    const MapBasis now = CurrentMapBasis(core_, map_);
    // coreChanged may come with the map and calibration as they were; the comparison keeps the
    // regions through that.
    if (!(now == basis_)) {
        // Another map or calibration: the regions' places and pixels belong to the old one.
        basis_ = now;
        ShowPrompt(false);
        outlining_ = false;
        corners_.clear();
        regions_.clear();
        dragged_.reset();
        shown_.reset();
        Redraw();
    }
    UpdateEnabled();
}

void TrueSizeTool::UpdateEnabled() {
    TrueSizeAction->setEnabled(basis_.Calibrated);
    const bool anything = outlining_ || !regions_.empty() || rhumbLine_.Shown();
    ClearOverlaysAction->setEnabled(anything);
    escape_->setEnabled(anything);
    enter_->setEnabled(outlining_);
    returnKey_->setEnabled(outlining_);
}

// ---------------------------------------------------------------- the mouse

BitmapPoint TrueSizeTool::BitmapAt(QPoint point) const {
    // The centre of the screen pixel, in continuous bitmap coordinates.
    const ViewTransform& view = map_.Transform();
    return BitmapPoint{view.BitmapX(point.x() + 0.5L), view.BitmapY(point.y() + 0.5L)};
}

bool TrueSizeTool::OverBitmap(QPoint point) const {
    return map_.OverBitmap(point);
}

// Returning true keeps an event from the canvas, so only what the tool has used is reported as
// spent. Other event types and other buttons go through untouched.
bool TrueSizeTool::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    const bool button = type == QEvent::MouseButtonPress || type == QEvent::MouseButtonRelease ||
                        type == QEvent::MouseButtonDblClick;
    if (watched != &map_ || !(button || type == QEvent::MouseMove)) {
        return false;
    }
    const auto* mouse = static_cast<QMouseEvent*>(event);
    if (type == QEvent::MouseMove && !outlining_ && !dragged_) {
        return false;  // a plain move over the map costs nothing here
    }
    // A move reports no button of its own, so the test is made for button events only; otherwise
    // it would turn the moves away too.
    if (button && mouse->button() != Qt::LeftButton) {
        return false;
    }
    const QPoint at = mouse->position().toPoint();
    bool spent = false;
    // `spent` is filled in by reference and read right after, so the handler must have run by the
    // time RunHandler returns.
    window_.RunHandler([&] {
        if (type == QEvent::MouseButtonPress) {
            spent = MousePressed(at, mouse->modifiers());
        } else if (type == QEvent::MouseButtonDblClick) {
            // Read before CloseOutline, which clears the flag when it closes. Qt sends a press and
            // a release ahead of the double-click, so the last corner is already in the list and
            // none is added here.
            spent = outlining_;
            CloseOutline();
        } else if (type == QEvent::MouseMove) {
            MouseMoved(at);  // not spent: the map's readout follows the cursor as ever
        } else {
            spent = MouseReleased();
        }
    });
    return spent;
}

bool TrueSizeTool::MousePressed(QPoint point, Qt::KeyboardModifiers modifiers) {
    if (outlining_) {
        // Every press is the outline's, on the bitmap or not, so that none adds a list line.
        if (OverBitmap(point)) {
            if (modifiers & Qt::ShiftModifier) {
                freehand_ = true;
                // A freehand outline starts over from this point: corners clicked before it are
                // dropped.
                corners_ = {BitmapAt(point)};
            } else {
                corners_.push_back(BitmapAt(point));
            }
            Redraw();
        }
        return true;
    }
    const std::optional<std::size_t> hit = RegionAt(BitmapAt(point));
    if (!hit || !OverBitmap(point)) {
        return false;
    }
    // The grabbed region comes to the top, and its figures to the panel.
    std::rotate(regions_.begin() + static_cast<std::ptrdiff_t>(*hit),
                regions_.begin() + static_cast<std::ptrdiff_t>(*hit) + 1, regions_.end());
    // The rotation puts the hit region last and shifts those after it down by one. With four
    // regions and a hit on 1 the order becomes 0, 2, 3, 1, so the region is now found at 3.
    dragged_ = regions_.size() - 1;
    shown_ = dragged_;
    const BitmapPoint centre = GroundToBitmap(regions_.back()->Region.Centre(), basis_.Reference);
    const BitmapPoint at = BitmapAt(point);
    // Kept for the whole drag, or the region's centre would jump to the cursor at the first move.
    // With the centre at X 300 and the press at 290 it is 10, so a cursor at 350 asks for a centre
    // at 360.
    grabOffset_ = BitmapPoint{centre.X - at.X, centre.Y - at.Y};
    Redraw();
    return true;
}

void TrueSizeTool::MouseMoved(QPoint point) {
    if (outlining_) {
        const BitmapPoint at = BitmapAt(point);
        if (freehand_) {
            // Screen pixels divided by the zoom give bitmap pixels: 6 at zoom 0.5, 0.75 at zoom 4.
            // The corners thus lie equally dense on the screen at either zoom.
            const long double spacing = FreehandSpacing / map_.Transform().Zoom();
            // back() needs a corner in the list; freehand drawing is switched on together with its
            // first one.
            if (std::hypot(at.X - corners_.back().X, at.Y - corners_.back().Y) >= spacing) {
                corners_.push_back(at);
            }
        }
        cursor_ = at;
        Redraw();
    } else if (dragged_) {
        const BitmapPoint at = BitmapAt(point);
        // A refused move leaves the region at the last place it could take, so there is nothing
        // new to draw.
        if (MoveRegion(*dragged_, BitmapPoint{at.X + grabOffset_.X, at.Y + grabOffset_.Y})) {
            Redraw();
        }
    }
}

bool TrueSizeTool::MouseReleased() {
    if (outlining_) {
        if (freehand_) {
            CloseOutline();
        }
        // Spent even when it closes nothing, because the press before it was kept from the canvas
        // as well.
        return true;
    }
    if (!dragged_) {
        return false;
    }
    // The steps of the drag left this measurement out. It comes before Redraw, whose panel reads
    // the region's figures.
    regions_[*dragged_]->Region.MeasureGround();
    dragged_.reset();
    Redraw();
    return true;
}

std::optional<std::size_t> TrueSizeTool::RegionAt(BitmapPoint point) const {
    // Later regions are drawn over earlier ones, so counting down finds the topmost first. The
    // test comes before the decrement, so the unsigned index stops at 0 without wrapping, and an
    // empty list gives no pass.
    for (std::size_t k = regions_.size(); k-- > 0;) {
        // Even-odd rule on the moved outline.
        const std::vector<BitmapPoint>& outline = regions_[k]->MovedOutline;
        bool inside = false;
        // j trails i by one and starts at the last corner, so the edge that closes the outline is
        // tested too.
        for (std::size_t i = 0, j = outline.size() - 1; i < outline.size(); j = i++) {
            const BitmapPoint a = outline[i];
            const BitmapPoint b = outline[j];
            // An edge counts only when its ends lie on different sides of the point's Y, so level
            // edges drop out and the divisor is not zero. For a square from 0 to 10 and the point
            // (5, 5), the edge at X 10 flips the flag and the one at X 0 does not, which leaves it
            // inside.
            if ((a.Y > point.Y) != (b.Y > point.Y) &&
                point.X < a.X + (point.Y - a.Y) * (b.X - a.X) / (b.Y - a.Y)) {
                inside = !inside;
            }
        }
        if (inside) {
            return k;
        }
    }
    return std::nullopt;
}

bool TrueSizeTool::MoveRegion(std::size_t index, BitmapPoint centre) {
    Placed& placed = *regions_[index];
    const GeoPoint to = BitmapToGround(centre, basis_.Reference);
    // A trial made from the original shape, before anything is stored, so that a refusal leaves
    // the region and its picture as they were.
    const GroundOutline moved =
        MoveOutline(placed.Region.Original(), placed.Region.OriginalCentre(), to);
    // One corner beyond the limit, north or south, refuses the whole move: a corner at -89.6 is
    // enough.
    const bool nearPole = std::any_of(moved.begin(), moved.end(), [](const GeoPoint& p) {
        return std::abs(p.Latitude) > PoleMargin;
    });
    if (nearPole) {
        return false;
    }
    placed.Region.MoveTo(to);
    // Must be set before Render, which hands this outline to the resampler.
    placed.MovedOutline = OutlineOnBitmap(placed.Region.Moved(), basis_.Reference);
    Render(placed);
    return true;
}

// ---------------------------------------------------------------- drawing

void TrueSizeTool::Render(Placed& region) const {
    const QImage& bitmap = map_.Bitmap();
    // The pixels are read as 32-bit words, so the row stride is counted in words: 4000 bytes a
    // line make 1000. For a bitmap of another depth this view is replaced below before it is read.
    PixelView source{reinterpret_cast<const std::uint32_t*>(bitmap.constBits()), bitmap.width(),
                     bitmap.height(), static_cast<std::int32_t>(bitmap.bytesPerLine() / 4)};
    if (bitmap.depth() != 32) {
        // The window depends on the original outline alone, which a drag does not change, so one
        // conversion serves all later moves.
        if (region.Source.isNull()) {
            const QRect window = SourceWindow(region.OriginalOutline, bitmap.size());
            region.Source = bitmap.copy(window).convertToFormat(QImage::Format_RGB32);
            region.SourceAt = window.topLeft();
        }
        // The copy begins at SourceAt and not at the map's corner, so the view carries the
        // window's place and size beside the size of the whole map.
        source = PixelView{reinterpret_cast<const std::uint32_t*>(region.Source.constBits()),
                           bitmap.width(),
                           bitmap.height(),
                           static_cast<std::int32_t>(region.Source.bytesPerLine() / 4),
                           region.SourceAt.x(),
                           region.SourceAt.y(),
                           region.Source.width(),
                           region.Source.height()};
    }
    const PixelPatch patch =
        region.Resampler.Resample(region.MovedOutline, region.Region.Centre(), source);
    if (patch.Pixels.empty()) {
        // Leaves a null picture, for which Redraw draws the two outlines only.
        region.Picture = ImageOverlay{};
        return;
    }
    const QImage view(reinterpret_cast<const uchar*>(patch.Pixels.data()), patch.Width,
                      patch.Height, static_cast<qsizetype>(patch.Width) * 4, QImage::Format_ARGB32);
    // The QImage above only borrows the patch's memory, which is gone when this method returns;
    // copy() gives the overlay pixels of its own.
    region.Picture = ImageOverlay{view.copy(), QPoint(patch.Left, patch.Top)};
}

void TrueSizeTool::Redraw() {
    OverlayLayer layer;
    // The list's order is the drawing order, and RegionAt relies on it to find the region on top.
    for (const auto& placed : regions_) {
        // A region not moved yet has no picture: the map under it is its picture.
        if (!placed->Picture.Image.isNull()) {
            layer.Images.push_back(placed->Picture);
        }
        layer.Lines.push_back(
            MapOverlay{placed->OriginalOutline, true, OriginalColour, OriginalPenWidth});
        layer.Lines.push_back(MapOverlay{placed->MovedOutline, true, MovedColour, MovedPenWidth});
    }
    if (outlining_ && !corners_.empty()) {
        std::vector<BitmapPoint> drawn = corners_;
        // A freehand line already follows the cursor through its own corners, so it gets no extra
        // end point.
        if (cursor_ && !freehand_) {
            drawn.push_back(*cursor_);  // where the next corner would go
        }
        layer.Lines.push_back(MapOverlay{drawn, false, MovedColour, MovedPenWidth});
    }
    map_.SetLayer(LayerName, std::move(layer));
    ShowPanel();
    UpdateEnabled();
}

void TrueSizeTool::ShowPanel() {
    if (!shown_ || *shown_ >= regions_.size()) {
        Panel->hide();
        return;
    }
    QStringList lines;
    for (const std::string& line : regions_[*shown_]->Region.FigureLines()) {
        lines << FromCore(line);
    }
    Panel->setText(lines.join(QLatin1Char('\n')));
    // The label must have its new size before the move below, which works out the top edge from
    // its height.
    Panel->adjustSize();
    const QRect area = map_.VisibleBitmapArea();
    // QRect::bottom() is the last row inside the area, so + 1 gives its lower edge.
    Panel->move(area.left() + PanelMargin, area.bottom() + 1 - PanelMargin - Panel->height());
    Panel->show();
    Panel->raise();
}
