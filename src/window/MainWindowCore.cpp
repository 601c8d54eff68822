#include "window/MainWindowCore.h"

#include <stdexcept>
#include <utility>

#include "model/LocationLine.h"
#include "platform/Messages.h"

namespace {
const char* const kLoadAMap = "No map is loaded. Load a map with Load Map.";
}  // namespace

MainWindowCore::MainWindowCore(ScreenPort& screen, ProgramPlaces places)
    : MapDocument(screen, std::move(places)), screen_(screen) {}

MainWindowCore::MainWindowCore(ScreenPort& screen, const std::string& programFolder)
    : MainWindowCore(screen, PortablePlaces(programFolder)) {}

// ---------------------------------------------------------------- map loading

void MainWindowCore::LoadMap(const std::string& path) {
    const std::string name = MapNameOf(path);
    LoadBitmapOrAskForAMap(path);
    // Only a map that loaded becomes the map: after a failed load, the map shown stays the one
    // that Rescale reloads and the one the saves are for.
    MapPageCaption = "View map " + name;
    OpenMap(path, screen_.LoadedSize());
}

void MainWindowCore::LoadBitmapOrAskForAMap(const std::string& path) {
    try {
        screen_.LoadBitmap(path);
    } catch (...) {
        if (!MapLoaded) {
            SetScaleCaption = kLoadAMap;
            screen_.TextsChanged();
        }
        throw;
    }
}

// ---------------------------------------------------------------- handlers

void MainWindowCore::FormActivate() {
    ParseAllLocations();
    WaitForFirstScalePoint("");
    MarkX = -1;
    screen_.TextsChanged();
    // By its bare name from the current folder; an installed program falls back to its maps.
    LoadMap(DefaultMapPath(Places, MapName));
}

void MainWindowCore::Image1Click(std::int32_t x, std::int32_t y) {
    ClickAt(x, y);
}

void MainWindowCore::AddlocBtnClick() {
    if (Scaling) {
        ShowMessage("Click scaling points first");
        return;
    }
    if (!screen_.ExecuteDialog("Enter information for new Location List entry")) {
        return;
    }
    const LocationEntry entry = screen_.DialogFields();
    const PixelPosition pixel = TypedLocationPixel(entry.Latitude, entry.Longitude);
    AddLocation(entry.LocName, entry.Latitude, entry.Longitude, pixel.Y, pixel.X);
}

void MainWindowCore::RescaleBtnClick() {
    if (!MapLoaded) {
        throw std::runtime_error(kLoadAMap);  // there is no map to reload
    }
    if (!screen_.ConfirmRescale("Rescaling forgets the calibration of " + MapName + ". Rescale?")) {
        return;
    }
    ReloadAndRescale(CurrentCalibration());
}

void MainWindowCore::ReloadAndRescale(const CalibrationState& before) {
    if (!MapLoaded) {
        throw std::runtime_error(kLoadAMap);
    }
    // The marks are a layer over the bitmap as loaded: taking them off is all that a reload of
    // the map would change on the screen, without decoding a large map again.
    screen_.ClearMarks();
    Rescale(before);
}

bool MainWindowCore::EditScaleLoc(int n) {
    TDefinedloc& point = ScaleLocs[n == 0 ? 0 : 1];
    // A map opened without scale points starts from empty boxes, not from the point of the map
    // shown before it, which is no starting point for this one.
    screen_.SetDialogFields(ScalePointFromAnotherMap(n)
                                ? LocationEntry{{}, 0, 0, true, false}
                                : LocationEntry{point.LocName, point.Latitude, point.Longitude});
    if (!screen_.ExecuteDialog("Scale point " + std::to_string(n == 0 ? 1 : 2))) {
        return false;
    }
    const LocationEntry entry = screen_.DialogFields();
    point.LocName = entry.LocName;
    point.Latitude = entry.Latitude;
    point.Longitude = entry.Longitude;
    (n == 0 ? ScaleLoc1Text : ScaleLoc2Text) =
        LocationLineText(point.LocName, point.Latitude, point.Longitude);
    screen_.TextsChanged();
    return true;
}

void MainWindowCore::ChangeScaleBtnClick() {
    // Editing the points is itself part of what Undo takes back.
    const CalibrationState before = CurrentCalibration();
    if (!EditScaleLoc(0) || !EditScaleLoc(1)) {
        return;
    }
    const auto same = [](const TDefinedloc& a, const TDefinedloc& b) {
        return a.LocName == b.LocName && a.Latitude == b.Latitude && a.Longitude == b.Longitude;
    };
    if (same(ScaleLocs[0], before.ScaleLocs[0]) && same(ScaleLocs[1], before.ScaleLocs[1]) &&
        !Scaling) {
        return;  // nothing changed, so nothing is forgotten: the calibration stays
    }
    // The user asked for the change: no question.
    ReloadAndRescale(before);
}

void MainWindowCore::LocationListKeyUp(int key) {
    if (key == DeleteKeyCode) {
        DeleteSelected();
    }
}

void MainWindowCore::EditLocation() {
    const int selected = List.Selected();
    if (selected < 0) {
        return;
    }
    if (Scaling) {
        // Placing the edited place needs the calibration, as adding one does.
        ShowMessage("Click scaling points first");
        return;
    }
    const std::size_t index = static_cast<std::size_t>(selected);
    LocationEntry fields;
    if (const TDefinedloc* record = List.Record(index)) {
        const std::string& text = List.Text(index);
        fields.LocName = text.substr(0, text.find(';'));
        fields.Latitude = record->Latitude;
        fields.Longitude = record->Longitude;
        fields.Precise = HasSubSecondPrecision(record->Latitude, record->Longitude);
    } else {
        fields.Blank = true;  // nothing in the line reads as a place: start from empty boxes
    }
    screen_.SetDialogFields(fields);
    if (!screen_.ExecuteDialog("Edit the location")) {
        return;
    }
    const LocationEntry entry = screen_.DialogFields();
    // A line that came with sub-second angles keeps writing them: the dialog showed them so.
    ReplaceSelected(entry.LocName, entry.Latitude, entry.Longitude,
                    fields.Precise ? AngleForm::Precise : AngleForm::WholeSeconds);
}
