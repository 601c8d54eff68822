/*
 * Gives the main window's controls the names and descriptions that assistive technology reads out.
 * The texts sit in one constant table keyed by Qt object name, and a single function walks that
 * table and writes each entry's two texts onto the widgets found under its name. Nothing is kept
 * between calls, and only widgets that exist at the time of the call are reached, so the call
 * belongs after the controls have been created and named.
 */
#include "ui/Accessibility.h"

#include <QString>
#include <QWidget>

namespace {

// One line of the table: the key to find a widget by, then the two texts it receives. The pointers
// refer to string literals, so an entry owns nothing.
struct Described {
    // Must equal the widget's setObjectName text exactly, including case. It is read as Latin-1,
    // while the two texts below are read as UTF-8.
    const char* objectName;
    const char* name;
    const char* description;
};

// The order of the entries has no effect, because each is looked up by itself. Renaming a control
// in the window without renaming it here leaves that control undescribed, and no error is
// reported.
constexpr Described Controls[] = {
    {"ClientArea", "Quillmap", "The pages of the program between its menus and status bar."},
    {"ClientScroller", "Window contents",
     "Scrolls the pages when the window is smaller than they are."},
    {"TabSheet1", "Introduction page", "The help text."},
    {"TabSheet2", "View map page", "The map with its places and scale points."},
    {"StatusBar", "Status bar", "The zoom, what a click on the map adds, and the tools' texts."},
    {"StatusLines", "Readouts", "The map's readout and the tools' line."},
    {"PageControl1", "Pages", "The Introduction page and the map page."},
    {"Memo1", "Introduction", "How the program works and what the Mercator projection is."},
    {"Panel1", "Map page", "The location list, the buttons, the scale points and the map."},
    {"SetScaleLbl", "Status",
     "What to do next: which scale point to click, or that the map is "
     "calibrated."},
    {"Label2", "Defined locations", "The heading of the location list."},
    {"Image1", "Map",
     "The map. Click, or press Enter at the crosshair, to add a place or record a scale point. "
     "Arrow keys move the crosshair one pixel, with Shift ten; Home centres it; the Menu key "
     "opens the map's menu."},
    {"LocationList", "Location list",
     "The places of this map. Select one to mark it red on the map; Delete removes it; Enter "
     "edits it."},
    {"AddlocBtn", "Add a location", "Type a place's name, latitude and longitude to add it."},
    {"RescaleBtn", "Rescale", "Forget the calibration and click the two scale points again."},
    {"GroupBox1", "Current Map Scaling Points", "The two scale points that calibrate the map."},
    {"Button1", "Load Map", "Open another map picture."},
    {"ChangeScaleBtn", "Change Name or Lat/Long",
     "Edit the names, latitudes and longitudes of both scale points, then click them."},
    {"Label3", "Scale Loc 1", "The label of scale point 1."},
    {"ScaleLoc1Edt", "Scale point 1", "Scale point 1 as name; latitude; longitude."},
    {"Scale1PixelLbl", "Scale point 1 pixel", "The pixel where scale point 1 was clicked."},
    {"Label4", "Scale Loc 2", "The label of scale point 2."},
    {"ScaleLoc2Edt", "Scale point 2", "Scale point 2 as name; latitude; longitude."},
    {"Scale2PixelLbl", "Scale point 2 pixel", "The pixel where scale point 2 was clicked."},
    {"StaticText1", "About the projection", "Opens a web page about the Mercator projection."},
    {"HorizontalScrollBar", "Scroll the map across", "Moves the map view left and right."},
    {"VerticalScrollBar", "Scroll the map down", "Moves the map view up and down."},
    {"OverlayTextBox", "Map legend", "The figures of what is drawn over the map."},
    {"ZoomLbl", "Zoom", "The map's zoom."},
    {"CursorPixelLbl", "Pixel", "The map pixel under the mouse or the crosshair."},
    {"CursorAnglesLbl", "Latitude and longitude",
     "Where the pixel lies, as a list line writes it."},
    {"CursorDegreesLbl", "Decimal degrees", "Where the pixel lies, in decimal degrees."},
    {"CursorScaleLbl", "Scale factor", "The map's scale there against the equator's."},
    {"ScaleCheckLabel", "Scale check", "How well the two axes' scales of the calibration agree."},
    {"ToolStatusLabel", "Tool status", "What the measuring and distortion tools ask or show."},
};

}  // namespace

// Searches the window's whole tree of children once per table entry. The entry "ClientScroller",
// for example, finds the scroll area that carries that object name and names it "Window contents".
void DescribeControls(QWidget& window) {
    for (const Described& control : Controls) {
        const QString objectName = QString::fromLatin1(control.objectName);
        // An entry without a matching widget gives an empty list and is passed over; several
        // widgets sharing a name all get the same texts.
        for (QWidget* widget : window.findChildren<QWidget*>(objectName)) {
            widget->setAccessibleName(QString::fromUtf8(control.name));
            widget->setAccessibleDescription(QString::fromUtf8(control.description));
        }
    }
}
