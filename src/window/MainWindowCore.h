#pragma once
// The main window's state and operations, without any widget: a map document (the map's
// section, calibration, list and history: document/MapDocument.h) and what is the window's own,
// the page caption, the entry dialog's use and the handlers that read an event and call one of
// the document's operations. The Qt window owns one and shows what it holds; tests drive it
// through a fake ScreenPort.
//
// Errors the toolkit would raise (a bitmap that cannot be loaded, a settings file that cannot be
// written) are thrown as std::runtime_error and end the operation where they happen; validation
// messages go through ShowMessage.

#include <cstdint>
#include <string>

#include "document/MapDocument.h"
#include "settings/SettingsLocation.h"
#include "window/ScreenPort.h"

inline constexpr int DeleteKeyCode = 46;

class MainWindowCore : public MapDocument {
  public:
    // FormCreate's part, for a program with its settings file and maps in `places`.
    MainWindowCore(ScreenPort& screen, ProgramPlaces places);
    // A portable program in `programFolder` (ending with the path separator).
    MainWindowCore(ScreenPort& screen, const std::string& programFolder);

    std::string MapPageCaption = "View Map";

    // Loads the bitmap at `path` (the file system's bytes) and its section. A file name that is
    // not valid UTF-8 is refused before anything is read; a bitmap that does not load throws,
    // and then nothing changes, MapPath included.
    void LoadMap(const std::string& path);
    bool EditScaleLoc(int n);

    // --- Event handlers (the Qt window reads the event and calls one of these).
    void FormActivate();
    void Image1Click(std::int32_t x, std::int32_t y);  // bitmap pixel under the cursor
    void AddlocBtnClick();
    // Asks first ("Rescaling forgets the calibration of MAP. Rescale?"); No changes nothing.
    void RescaleBtnClick();
    void ChangeScaleBtnClick();
    void LocationListKeyUp(int key);
    // Opens the entry dialog on the selected line (a double-click or Enter on it); OK rewrites
    // the line in the written form at its own position and places it by the typed-location
    // mapping.
    void EditLocation();

  private:
    void LoadBitmapOrAskForAMap(const std::string& path);
    // Takes the marks off the map and rescales; Undo brings back `before`.
    void ReloadAndRescale(const CalibrationState& before);

    ScreenPort& screen_;
};
