#pragma once
// The main window's state and operations, without any widget: the calibration, the scale
// points, the location list, the texts that live in controls, and the map paths. The Qt window
// owns one, forwards its events to it and shows what it holds; tests drive it through a fake
// ScreenPort.
//
// Errors the toolkit would raise (a bitmap that cannot be loaded, a settings file that cannot be
// written) are thrown as std::runtime_error and end the operation where they happen; validation
// messages go through ShowMessage.

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "model/Calibration.h"
#include "model/ListHistory.h"
#include "model/LocationList.h"
#include "model/TDefinedloc.h"
#include "settings/SettingsLocation.h"
#include "window/ScreenPort.h"

inline constexpr int DeleteKeyCode = 46;

// What a click on one bitmap pixel of a calibrated map adds: the "Clicked point" entry's angles
// (degrees), the two angle texts of its line ("lat; lon" as the line writes them after the
// name and "; "), and the Mercator scale factor there (the secant of the latitude: distances
// on the map are that many times the equator's scale).
struct ClickedPointReadout {
    long double Latitude = 0;
    long double Longitude = 0;
    std::string AnglesText;
    long double ScaleFactor = 0;
};

class MainWindowCore {
  public:
    // FormCreate's part, for a program with its settings file and maps in `places`.
    MainWindowCore(ScreenPort& screen, ProgramPlaces places);
    // A portable program in `programFolder` (ending with the path separator).
    MainWindowCore(ScreenPort& screen, const std::string& programFolder);

    // --- Calibration state (all zero, false or empty at creation).
    bool Scaling = false;
    std::int32_t ScaleClicks = 0;
    std::array<TDefinedloc, 2> ScaleLocs;
    long double XScale = 0;
    long double YScale = 0;
    std::int32_t MarkX = 0;
    std::int32_t MarkY = 0;
    // --- Map state. Paths hold the file system's bytes; MapName is UTF-8, for it names the
    // map's section of the settings file.
    ProgramPlaces Places;  // the settings file and the bundled maps' folder
    std::string MapPath;
    std::string MapName;
    std::string IniPath;
    long double RefProjX = 0;
    long double RefProjY = 0;
    std::int32_t RefPixelX = 0;
    std::int32_t RefPixelY = 0;
    // A bitmap has loaded since start-up. Until one has, nothing is saved: the window shows no
    // map to calibrate, and a save would overwrite the stored calibration of the default map.
    bool MapLoaded = false;

    // --- Texts that live in controls (UTF-8). The screen shows them; the user's edits of the
    // two boxes are written back into ScaleLoc1Text/ScaleLoc2Text as they happen.
    std::string ScaleLoc1Text = "Cape Alava, WA; 48 10 N; 124 44 W";
    std::string ScaleLoc2Text = "Ballast Key, FL; 24 31 15 N; 81 57 49 W";
    std::string Scale1PixelCaption;
    std::string Scale2PixelCaption;
    std::string SetScaleCaption = "Click 1st scale point:";
    std::string MapPageCaption = "View Map";
    // The conformality check of the last completed calibration, for the status bar; empty from
    // each map load or Rescale until a calibration completes.
    std::string ScaleCheckCaption;
    LocationList List;  // the five default lines at creation
    // The changes to List that Undo and Redo step through; it belongs to the map shown, so a
    // load or Rescale clears it. Every operation that changes lines records its step here.
    ListHistory History;

    // The decimal separator of the user's locale, asked at each save and load.
    std::function<char()> DecimalSeparator;

    // --- Operations.
    bool ParseLocation(const std::string& line, TDefinedloc& record) const;
    void ParseAllLocations();
    void RecordScalePoint(std::int32_t x, std::int32_t y);
    void AddLocation(const std::string& name, long double latitude, long double longitude,
                     std::int32_t y, std::int32_t x);
    // Adds every place of `places` (LocName, Latitude, Longitude) as AddLocation adds a typed
    // place, each placed by the typed-location mapping, and saves the section once at the end.
    // Only while calibrated; nothing is added for an empty `places`.
    void AddLocations(const std::vector<TDefinedloc>& places);
    void HighlightPoint(std::int32_t x, std::int32_t y);
    void SaveMapSettings(const std::string& section);
    bool LoadMapSettings(const std::string& section);
    // Loads the bitmap at `path` (the file system's bytes) and its section. A file name that is
    // not valid UTF-8 is refused before anything is read; a bitmap that does not load throws,
    // and then nothing changes, MapPath included.
    void LoadMap(const std::string& path);
    bool EditScaleLoc(int n);

    // --- The calibration's mappings, as the handlers use them; meaningful only when calibrated.
    // A click's mapping is PixelToAngles (model/Calibration.h) over Reference().
    bool Calibrated() const;
    // The pixel at which Add a location places a typed place (degrees).
    PixelPosition TypedLocationPixel(long double latitude, long double longitude) const;

    // --- Event handlers (the Qt window reads the event and calls one of these).
    void FormActivate();
    void Image1Click(std::int32_t x, std::int32_t y);  // bitmap pixel under the cursor

    // What Image1Click(x, y) would add now, by the same mapping, or nothing while scale points
    // are being recorded (a click then records a scale point) or no map is loaded. Changes
    // nothing.
    std::optional<ClickedPointReadout> ClickReadout(std::int32_t x, std::int32_t y) const;
    void AddlocBtnClick();
    void LocationListClick();
    void RescaleBtnClick();
    void ChangeScaleBtnClick();
    void ScaleChange();
    void LocationListKeyUp(int key);
    // Opens the entry dialog on the selected line (a double-click or Enter on it); OK rewrites
    // the line in the written form at its own position and places it by the typed-location
    // mapping.
    void EditLocation();
    // Steps back or forward through History: the list as it was, saved once, the map reloaded
    // with its marks. Nothing happens when there is no step to take.
    void Undo();
    void Redo();

    // The reference values and scale factors of the calibration, for mappings done outside the
    // core (overlays); meaningful only while Scaling is false.
    ScaleReference Reference() const;

  private:
    char Separator() const;
    void AppendLocation(const std::string& name, long double latitude, long double longitude,
                        std::int32_t y, std::int32_t x);
    void ParseListLines();
    void WaitForFirstScalePoint(const std::string& prefix);
    void CompleteCalibration(bool changed);
    void ReprojectList();
    void ReplayStoredClicks();
    void LoadBitmapOrAskForAMap(const std::string& path);
    void AfterHistoryStep();

    ScreenPort& screen_;
};
