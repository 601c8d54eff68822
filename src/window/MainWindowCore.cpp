#include "window/MainWindowCore.h"

#include <memory>
#include <stdexcept>
#include <utility>
#include <vector>

#include "angles/UAngles.h"
#include "model/Calibration.h"
#include "model/LocationLine.h"
#include "platform/Messages.h"
#include "platform/Utf8.h"
#include "platform/ValueText.h"
#include "settings/MapSettings.h"

namespace {
const char* const kDefaultMap = "USA.bmp";
const char* const kClickFirst = "Click 1st scale point:";
const char* const kClickSecond = "Click 2nd scale point:";
const char* const kScalingComplete =
    "Scaling complete. Click a point to see its Lat Long or a  list location to see it on the map.";
const char* const kScalingRestarted = "Scaling restarted. ";
const char* const kUnclickedCaption = "Pixel  location: Y=0, X=0";
const char* const kLoadAMap = "No map is loaded. Load a map with Load Map.";

const char* const kDefaultLines[] = {
    "Cape Alava, WA; 48 10 N; 124 44 W",
    "Ballast key, FL; 24 31 15 N; 81 57 49 W",
    "Four Corners; 36 59 56 N; 109 2 42 W",
    "Estcourt Station, ME; 47 27 58 N; 69 13 47 W",
    " ",
};

// The file-name part of a path: what follows its last folder separator.
std::string FileNamePart(const std::string& path) {
    const std::string::size_type slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The record of a place at a known pixel, as adding or editing a place makes it.
std::unique_ptr<TDefinedloc> PlaceRecord(const std::string& name, long double latitude,
                                         long double longitude, std::int32_t y, std::int32_t x) {
    auto record = std::make_unique<TDefinedloc>();
    record->LocName = name;
    record->Latitude = latitude;
    record->Longitude = longitude;
    record->ProjX = MercatorX(longitude);
    record->ProjY = MercatorY(latitude);
    record->PixelX = x;
    record->PixelY = y;
    return record;
}

std::string PixelCaption(std::int32_t row, std::int32_t column) {
    return "Pixel location Y=" + std::to_string(row) + ", X=" + std::to_string(column);
}
}  // namespace

MainWindowCore::MainWindowCore(ScreenPort& screen, ProgramPlaces places)
    : Places(std::move(places)), screen_(screen) {
    MapPath = Places.MapsFolder + kDefaultMap;
    MapName = FileNamePart(MapPath);
    IniPath = Places.SettingsFile;
    for (const char* line : kDefaultLines) {
        List.Append(line);
    }
}

MainWindowCore::MainWindowCore(ScreenPort& screen, const std::string& programFolder)
    : MainWindowCore(screen, PortablePlaces(programFolder)) {}

char MainWindowCore::Separator() const {
    return DecimalSeparator ? DecimalSeparator() : UserDecimalSeparator();
}

ScaleReference MainWindowCore::Reference() const {
    return ScaleReference{XScale, YScale, RefProjX, RefProjY, RefPixelX, RefPixelY};
}

bool MainWindowCore::Calibrated() const {
    // Before the first activation Scaling is false too, but no scale has been computed yet.
    return !Scaling && XScale != 0 && YScale != 0;
}

PixelPosition MainWindowCore::TypedLocationPixel(long double latitude,
                                                 long double longitude) const {
    return PlaceTypedLocation(MercatorX(longitude), MercatorY(latitude), ScaleLocs[1], XScale,
                              YScale);
}

// ---------------------------------------------------------------- location lines

bool MainWindowCore::ParseLocation(const std::string& line, TDefinedloc& record) const {
    return ::ParseLocation(line, record, Scaling);
}

void MainWindowCore::ParseListLines() {
    for (std::size_t k = 0; k < List.Count(); ++k) {
        auto record = std::make_unique<TDefinedloc>();
        if (ParseLocation(List.Text(k), *record)) {
            List.Attach(k, std::move(record));
        } else {
            ShowMessage("Location " + std::to_string(k + 1) + "(" + List.Text(k) + ") is invalid");
        }
    }
}

void MainWindowCore::ParseAllLocations() {
    if (!ParseLocation(ScaleLoc1Text, ScaleLocs[0])) {
        ShowMessage("Scalelocation 1 is invalid format");
        return;
    }
    if (!ParseLocation(ScaleLoc2Text, ScaleLocs[1])) {
        ShowMessage("Scalelocation 2 is invalid format");
        return;
    }
    ParseListLines();
}

// ---------------------------------------------------------------- calibration

void MainWindowCore::WaitForFirstScalePoint(const std::string& prefix) {
    Scaling = true;
    ScaleClicks = 0;
    SetScaleCaption = prefix + kClickFirst + ScaleLocs[0].LocName;
}

void MainWindowCore::RecordScalePoint(std::int32_t x, std::int32_t y) {
    if (ScaleClicks < 0 || ScaleClicks > 1) {
        // Two points are recorded but the calibration did not complete: there is no third
        // scale point, so this click starts the calibration over.
        WaitForFirstScalePoint(kScalingRestarted);
        screen_.TextsChanged();
        return;
    }
    TDefinedloc& point = ScaleLocs[static_cast<std::size_t>(ScaleClicks)];
    screen_.DrawDot(x, y, DotColour::Black);
    point.ProjX = MercatorX(point.Longitude);
    point.ProjY = MercatorY(point.Latitude);
    const bool changed = x != point.PixelX || y != point.PixelY;
    if (changed) {
        point.PixelX = x;
        point.PixelY = y;
    }
    ++ScaleClicks;
    if (ScaleClicks == 1) {
        Scale1PixelCaption = PixelCaption(y, x);
        SetScaleCaption = kClickSecond + ScaleLocs[1].LocName;
        screen_.TextsChanged();
        if (changed) {
            SaveMapSettings(MapName);
        }
        return;
    }
    Scale2PixelCaption = PixelCaption(y, x);
    screen_.TextsChanged();
    CompleteCalibration(changed);
}

void MainWindowCore::CompleteCalibration(bool changed) {
    const TDefinedloc& point1 = ScaleLocs[0];
    const TDefinedloc& point2 = ScaleLocs[1];
    const bool complete =
        (point2.PixelX != 0 || point1.PixelX != 0) && (point2.PixelY != 0 || point1.PixelY != 0);
    if (!complete) {
        return;
    }
    ScaleReference reference{0, 0, point2.ProjX, point2.ProjY, point2.PixelX, point2.PixelY};
    const std::string problem = ComputeScale(point1, reference);
    if (!problem.empty()) {
        // A degenerate pair would divide by zero in the mappings: refuse it and wait for new
        // scale points, keeping the last usable calibration values untouched.
        WaitForFirstScalePoint("");
        screen_.TextsChanged();
        ShowMessage(problem);
        return;
    }
    SetScaleCaption = kScalingComplete;
    screen_.TextsChanged();
    if (changed) {
        SaveMapSettings(MapName);
    }
    Scaling = false;
    RefProjX = reference.RefProjX;
    RefProjY = reference.RefProjY;
    RefPixelX = reference.RefPixelX;
    RefPixelY = reference.RefPixelY;
    XScale = reference.XScale;
    YScale = reference.YScale;
    ScaleCheckCaption = ScaleCheckText(reference);
    screen_.TextsChanged();
    ReprojectList();
}

void MainWindowCore::ReprojectList() {
    const ScaleReference reference = Reference();
    for (std::size_t k = 0; k < List.Count(); ++k) {
        TDefinedloc* record = List.Record(k);
        if (record == nullptr) {
            continue;  // a line that did not parse has no place to compute
        }
        record->ProjX = MercatorX(record->Longitude);
        record->ProjY = MercatorY(record->Latitude);
        const PixelPosition pixel = ReprojectPixel(record->ProjX, record->ProjY, reference);
        record->PixelX = pixel.X;
        record->PixelY = pixel.Y;
    }
}

void MainWindowCore::HighlightPoint(std::int32_t x, std::int32_t y) {
    if (MarkX >= 0) {
        screen_.DrawDot(MarkX, MarkY, DotColour::Black);
    }
    screen_.DrawDot(x, y, DotColour::Red);
    MarkX = x;
    MarkY = y;
}

void MainWindowCore::AddLocation(const std::string& name, long double latitude,
                                 long double longitude, std::int32_t y, std::int32_t x) {
    const int selectionBefore = List.Selected();
    AppendLocation(name, latitude, longitude, y, x);
    History.Record(List, List.Count() - 1, {}, 1, selectionBefore);
    SaveMapSettings(MapName);
}

void MainWindowCore::AddLocations(const std::vector<TDefinedloc>& places) {
    if (!Calibrated() || places.empty()) {
        return;
    }
    const int selectionBefore = List.Selected();
    const std::size_t first = List.Count();
    for (const TDefinedloc& place : places) {
        const PixelPosition pixel = TypedLocationPixel(place.Latitude, place.Longitude);
        AppendLocation(place.LocName, place.Latitude, place.Longitude, pixel.Y, pixel.X);
    }
    History.Record(List, first, {}, List.Count() - first, selectionBefore);  // one step
    // One save for the whole list: an import of many places is one change of the file.
    SaveMapSettings(MapName);
}

void MainWindowCore::AppendLocation(const std::string& name, long double latitude,
                                    long double longitude, std::int32_t y, std::int32_t x) {
    List.Append(LocationLineText(name, latitude, longitude),
                PlaceRecord(name, latitude, longitude, y, x));
    List.Select(static_cast<int>(List.Count()) - 1);
    LocationListClick();
}

// ---------------------------------------------------------------- settings

void MainWindowCore::SaveMapSettings(const std::string& section) {
    if (!MapLoaded) {
        return;
    }
    const MapSettingsInputs inputs{ScaleLoc1Text,      ScaleLoc2Text, Scale1PixelCaption,
                                   Scale2PixelCaption, ScaleClicks,   List};
    ::SaveMapSettings(IniPath, section, inputs, Separator());
}

bool MainWindowCore::LoadMapSettings(const std::string& section) {
    std::optional<StoredMapSection> stored = ReadMapSection(IniPath, section, Separator());
    if (!stored) {
        return false;
    }
    List.Assign(std::move(stored->ListLines));
    ParseListLines();
    for (std::size_t i = 0; i < 2; ++i) {
        const StoredScalePoint& from = stored->Points[i];
        TDefinedloc& point = ScaleLocs[i];
        point.LocName = from.LocName;
        point.Latitude = from.Latitude;
        point.Longitude = from.Longitude;
        point.PixelX = from.PixelX;
        point.PixelY = from.PixelY;
    }
    WaitForFirstScalePoint("");
    ReplayStoredClicks();
    return true;
}

void MainWindowCore::ReplayStoredClicks() {
    std::string* const boxes[] = {&ScaleLoc1Text, &ScaleLoc2Text};
    std::string* const captions[] = {&Scale1PixelCaption, &Scale2PixelCaption};
    for (std::size_t i = 0; i < 2; ++i) {
        const TDefinedloc& point = ScaleLocs[i];
        *boxes[i] = LocationLineText(point.LocName, point.Latitude, point.Longitude);
        // The label always shows this map's stored position, never the previous map's, so the
        // next save writes back what the section held.
        *captions[i] = PixelCaption(point.PixelY, point.PixelX);
        // Point 2 is replayed only after point 1: replayed alone it would be recorded as the
        // first scale point and saved under X1/Y1.
        const bool replay =
            point.PixelX > 0 && point.PixelY > 0 && ScaleClicks == static_cast<int>(i);
        screen_.TextsChanged();
        if (replay) {
            RecordScalePoint(point.PixelX, point.PixelY);
        }
    }
}

// ---------------------------------------------------------------- map loading

void MainWindowCore::LoadMap(const std::string& path) {
    const std::string name = FileNamePart(path);
    if (!IsValidUtf8(name)) {
        // The file name becomes the section name, which must be text; bytes of an unknown
        // encoding could neither be shown nor be found again.
        throw std::runtime_error(
            "The name of the map file \"" + ValidUtf8(name) +
            "\" is not valid UTF-8. Please rename the file and load it again.");
    }
    LoadBitmapOrAskForAMap(path);
    // Only a map that loaded becomes the map: after a failed load, the map shown stays the one
    // that Rescale reloads and the one the saves are for.
    MapPath = path;
    MapLoaded = true;
    History.Clear();
    MarkX = -1;
    MapName = name;
    MapPageCaption = "View map " + MapName;
    ScaleCheckCaption.clear();
    List.Clear();
    screen_.TextsChanged();
    if (LoadMapSettings(MapName)) {
        return;
    }
    ScaleLoc1Text = "Click \"Change\" button to add 2 scaling points";
    ScaleLoc2Text = "Each point requires: Placename; latitude; Longitude";
    Scale1PixelCaption = kUnclickedCaption;
    Scale2PixelCaption = kUnclickedCaption;
    SetScaleCaption = "New map: Define 2 scaling points below to establish scale";
    Scaling = true;
    ScaleClicks = 0;
    screen_.TextsChanged();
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
    if (!MapLoaded) {
        return;  // a click on the empty map area is no point of any map
    }
    if (Scaling) {
        RecordScalePoint(x, y);
        return;
    }
    long double latitude = 0;
    long double longitude = 0;
    PixelToAngles(x, y, Reference(), latitude, longitude);
    AddLocation("Clicked point", latitude, longitude, y, x);
}

std::optional<ClickedPointReadout> MainWindowCore::ClickReadout(std::int32_t x,
                                                                std::int32_t y) const {
    if (!MapLoaded || Scaling) {
        return std::nullopt;
    }
    ClickedPointReadout readout;
    PixelToAngles(x, y, Reference(), readout.Latitude, readout.Longitude);
    readout.AnglesText = LocationAnglesText(readout.Latitude, readout.Longitude);
    readout.ScaleFactor = MercatorScaleFactor(readout.Latitude);
    return readout;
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

void MainWindowCore::LocationListClick() {
    const int selected = List.Selected();
    if (selected < 0 || List.Text(static_cast<std::size_t>(selected)).empty()) {
        return;
    }
    const TDefinedloc* record = List.Record(static_cast<std::size_t>(selected));
    if (record == nullptr) {
        return;  // a line that did not parse has no place to show
    }
    HighlightPoint(record->PixelX, record->PixelY);
}

void MainWindowCore::RescaleBtnClick() {
    if (!MapLoaded) {
        throw std::runtime_error(kLoadAMap);  // there is no map to reload
    }
    screen_.LoadBitmap(MapPath);
    History.Clear();
    List.ReleaseRecords();
    ParseAllLocations();
    WaitForFirstScalePoint("");
    MarkX = -1;
    Scale1PixelCaption.clear();
    Scale2PixelCaption.clear();
    ScaleCheckCaption.clear();
    screen_.TextsChanged();
}

bool MainWindowCore::EditScaleLoc(int n) {
    TDefinedloc& point = ScaleLocs[n == 0 ? 0 : 1];
    screen_.SetDialogFields(LocationEntry{point.LocName, point.Latitude, point.Longitude});
    if (!screen_.ExecuteDialog("Enter Scaling point " + std::to_string(n + 1) + " information")) {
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
    if (EditScaleLoc(0) && EditScaleLoc(1)) {
        RescaleBtnClick();
    }
}

void MainWindowCore::ScaleChange() {
    SaveMapSettings(MapName);
}

void MainWindowCore::LocationListKeyUp(int key) {
    if (key != DeleteKeyCode) {
        return;
    }
    const int selected = List.Selected();
    std::vector<ListHistory::SavedLine> removed;
    if (selected >= 0) {
        removed.push_back(ListHistory::Save(List, static_cast<std::size_t>(selected)));
        List.Remove(static_cast<std::size_t>(selected));
    }
    const int count = static_cast<int>(List.Count());
    List.Select(selected < count ? selected : count - 1);
    if (selected >= 0) {
        History.Record(List, static_cast<std::size_t>(selected), std::move(removed), 0, selected);
    }
    if (MapLoaded) {
        RewriteListAfterDelete(IniPath, MapName, selected, List);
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
    } else {
        fields.Blank = true;  // nothing in the line reads as a place: start from empty boxes
    }
    screen_.SetDialogFields(fields);
    if (!screen_.ExecuteDialog("Edit the Location List entry")) {
        return;
    }
    const LocationEntry entry = screen_.DialogFields();
    const PixelPosition pixel = TypedLocationPixel(entry.Latitude, entry.Longitude);
    std::vector<ListHistory::SavedLine> before{ListHistory::Save(List, index)};
    List.Remove(index);
    List.Insert(index, LocationLineText(entry.LocName, entry.Latitude, entry.Longitude),
                PlaceRecord(entry.LocName, entry.Latitude, entry.Longitude, pixel.Y, pixel.X));
    List.Select(selected);
    History.Record(List, index, std::move(before), 1, selected);
    LocationListClick();
    SaveMapSettings(MapName);
}

void MainWindowCore::Undo() {
    if (History.Undo(List)) {
        AfterHistoryStep();
    }
}

void MainWindowCore::Redo() {
    if (History.Redo(List)) {
        AfterHistoryStep();
    }
}

void MainWindowCore::AfterHistoryStep() {
    SaveMapSettings(MapName);
    if (!MapLoaded) {
        return;
    }
    // Dots are drawn into the bitmap and cannot be taken back one by one: start from the
    // picture as loaded and draw what the list and the calibration still mark.
    screen_.LoadBitmap(MapPath);
    const int clicked = ScaleClicks < 0 ? 0 : (ScaleClicks > 2 ? 2 : ScaleClicks);
    for (int i = 0; i < clicked; ++i) {
        screen_.DrawDot(ScaleLocs[i].PixelX, ScaleLocs[i].PixelY, DotColour::Black);
    }
    MarkX = -1;
    LocationListClick();
}
