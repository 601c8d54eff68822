#include "document/MapDocument.h"

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <unordered_set>
#include <utility>
#include <vector>

#include "angles/UAngles.h"
#include "model/Calibration.h"
#include "model/LocationLine.h"
#include "model/PlaceCheck.h"
#include "platform/Format.h"
#include "platform/IniFile.h"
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
// The scale-point boxes of a map that has no scale points yet.
const char* const kNewMapBoxTexts[2] = {"Click \"Change\" button to add 2 scaling points",
                                        "Each point requires: Placename; latitude; Longitude"};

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

// The line holding `text` nearest `index` (the earlier of two equally near), if any.
std::optional<std::size_t> FindLine(const LocationList& list, const std::string& text,
                                    std::size_t index) {
    const std::size_t count = list.Count();
    for (std::size_t distance = 0; distance <= count; ++distance) {
        if (distance <= index && index - distance < count && list.Text(index - distance) == text) {
            return index - distance;
        }
        if (distance > 0 && index + distance < count && list.Text(index + distance) == text) {
            return index + distance;
        }
    }
    return std::nullopt;
}

std::string GoneMessage(const std::string& text) {
    return "The line \"" + text +
           "\" is no longer in the list: another program changed the map's places. Nothing was "
           "changed.";
}

// Holds the messages shown while the settings file is locked, and shows them once it is let go.
class DeferredMessages {
  public:
    DeferredMessages()
        : previous_(SetMessageHandler([this](const std::string& text) { held_.push_back(text); })) {
    }
    ~DeferredMessages() { Release(); }
    DeferredMessages(const DeferredMessages&) = delete;
    DeferredMessages& operator=(const DeferredMessages&) = delete;
    void Release() {
        if (released_) {
            return;
        }
        released_ = true;
        SetMessageHandler(previous_);
        for (const std::string& text : held_) {
            ShowMessage(text);
        }
    }

  private:
    std::vector<std::string> held_;
    MessageHandler previous_;
    bool released_ = false;
};
}  // namespace

MapDocument::MapDocument(MapMarks& marks, ProgramPlaces places)
    : Places(std::move(places)), marks_(marks) {
    MapPath = Places.MapsFolder + kDefaultMap;
    MapName = FileNamePart(MapPath);
    IniPath = Places.SettingsFile;
    for (const char* line : kDefaultLines) {
        List.Append(line);
    }
}

char MapDocument::Separator() const {
    return DecimalSeparator ? DecimalSeparator() : UserDecimalSeparator();
}

ScaleReference MapDocument::Reference() const {
    if (fitted_) {
        return ReferenceOfFit(*fitted_);
    }
    return ScaleReference{XScale, YScale, RefProjX, RefProjY, RefPixelX, RefPixelY};
}

bool MapDocument::Calibrated() const {
    // Before the first activation Scaling is false too, but no scale has been computed yet.
    return !Scaling && XScale != 0 && YScale != 0;
}

bool MapDocument::ScalePointFromAnotherMap(int n) const {
    // Once the user defines the point for this map, its box holds the point's line.
    return pointsFromAnotherMap_ &&
           (n == 0 ? ScaleLoc1Text : ScaleLoc2Text) == kNewMapBoxTexts[n == 0 ? 0 : 1];
}

PixelPosition MapDocument::TypedLocationPixel(long double latitude, long double longitude) const {
    if (fitted_) {
        return NearestPixel(AnglesToPoint(latitude, longitude, Reference()));
    }
    return PlaceTypedLocation(MercatorX(longitude), MercatorY(latitude), ScaleLocs[1], XScale,
                              YScale);
}

// ---------------------------------------------------------------- location lines

bool MapDocument::ParseLocation(const std::string& line, TDefinedloc& record) const {
    return ::ParseLocation(line, record, Scaling);
}

void MapDocument::ParseListLines(const std::unordered_set<std::string>& reported) {
    for (std::size_t k = 0; k < List.Count(); ++k) {
        auto record = std::make_unique<TDefinedloc>();
        if (ParseLocation(List.Text(k), *record)) {
            List.Attach(k, std::move(record));
        } else if (reported.count(List.Text(k)) == 0) {
            ShowMessage("Location " + std::to_string(k + 1) + "(" + List.Text(k) + ") is invalid");
        }
    }
}

void MapDocument::ParseAllLocations() {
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

void MapDocument::WaitForFirstScalePoint(const std::string& prefix) {
    Scaling = true;
    ScaleClicks = 0;
    SetScaleCaption = prefix + kClickFirst + ScaleLocs[0].LocName;
    // No calibration while scale points are recorded: the fit waits for them too.
    fitted_.reset();
    FitResult.reset();
    Comparison.reset();
}

void MapDocument::RecordScalePoint(std::int32_t x, std::int32_t y) {
    if (ScaleClicks < 0 || ScaleClicks > 1) {
        // Two points are recorded but the calibration did not complete: there is no third
        // scale point, so this click starts the calibration over.
        WaitForFirstScalePoint(kScalingRestarted);
        marks_.TextsChanged();
        return;
    }
    // Clicking a scale point of a map whose stored calibration was declined begins its own.
    declined_ = false;
    TDefinedloc& point = ScaleLocs[static_cast<std::size_t>(ScaleClicks)];
    marks_.DrawDot(x, y, DotColour::Black);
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
        marks_.TextsChanged();
        if (changed) {
            SaveMapSettings(MapName);
        }
        return;
    }
    // The label holds what the file was last given for point 2. After a Rescale it is empty, and
    // a save at point 1's click then stored point 2 as 0, 0: a second click on point 2's old pixel
    // must save it again, or the map would come back uncalibrated.
    const bool stored = Scale2PixelCaption == PixelCaption(y, x);
    Scale2PixelCaption = PixelCaption(y, x);
    marks_.TextsChanged();
    CompleteCalibration(changed || !stored);
}

void MapDocument::CompleteCalibration(bool changed) {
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
        marks_.TextsChanged();
        ShowMessage(problem);
        return;
    }
    SetScaleCaption = kScalingComplete;
    marks_.TextsChanged();
    if (changed) {
        recordSize_ = true;  // the calibration now stored was made on this bitmap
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
    Refit();
    marks_.TextsChanged();
    ReprojectList();
}

void MapDocument::ReprojectList() {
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

void MapDocument::HighlightPoint(std::int32_t x, std::int32_t y) {
    if (MarkX >= 0) {
        marks_.DrawDot(MarkX, MarkY, DotColour::Black);
    }
    marks_.DrawDot(x, y, DotColour::Red);
    MarkX = x;
    MarkY = y;
}

void MapDocument::AddLocation(const std::string& name, long double latitude, long double longitude,
                              std::int32_t y, std::int32_t x) {
    Transact([&] {
        const int selectionBefore = List.Selected();
        AppendLocation(name, latitude, longitude, y, x);
        if (RecordsHistory) {
            History.Record(List, List.Count() - 1, {}, 1, selectionBefore);
            RecordListStep();
        }
        SaveMapSettings(MapName);
    });
}

void MapDocument::AddLocations(const std::vector<TDefinedloc>& places) {
    AddPlaces(places, [] {});
}

void MapDocument::AddLocations(std::vector<TDefinedloc>&& places) {
    AddPlaces(places, [&places] { std::vector<TDefinedloc>().swap(places); });
}

void MapDocument::AddPlaces(const std::vector<TDefinedloc>& places,
                            const std::function<void()>& appended) {
    if (!Calibrated() || places.empty()) {
        return;
    }
    Transact([&] {
        const int selectionBefore = List.Selected();
        const std::size_t first = List.Count();
        for (const TDefinedloc& place : places) {
            // The pixel is the record's; a line without one needs none.
            const PixelPosition pixel = KeepsAddedRecords
                                            ? TypedLocationPixel(place.Latitude, place.Longitude)
                                            : PixelPosition{};
            AppendLocation(place.LocName, place.Latitude, place.Longitude, pixel.Y, pixel.X,
                           AngleForm::Precise, KeepsAddedRecords);
        }
        if (RecordsHistory) {
            History.Record(List, first, {}, List.Count() - first, selectionBefore);  // one step
            RecordListStep();
        }
        appended();
        // One save for the whole list: an import of many places is one change of the file.
        SaveMapSettings(MapName);
    });
}

void MapDocument::AppendLocation(const std::string& name, long double latitude,
                                 long double longitude, std::int32_t y, std::int32_t x,
                                 AngleForm form, bool keepRecord) {
    List.Append(LocationLineText(name, latitude, longitude, form),
                keepRecord ? PlaceRecord(name, latitude, longitude, y, x) : nullptr);
    List.Select(static_cast<int>(List.Count()) - 1);
    LocationListClick();
}

// ---------------------------------------------------------------- settings

void MapDocument::SaveMapSettings(const std::string& section) {
    if (!MapLoaded || declined_) {
        return;
    }
    if (transaction_ == nullptr) {
        // A save on its own is a transaction of its own.
        Transact([&] { SaveMapSettings(section); });
        return;
    }
    const MapSettingsInputs inputs{ScaleLoc1Text,      ScaleLoc2Text, Scale1PixelCaption,
                                   Scale2PixelCaption, ScaleClicks,   List};
    WriteMapSettings(*transaction_, section, inputs, Separator());
    WriteControlPoints(*transaction_, section, ControlLines(), Transform, Projection);
    // The size goes with a calibration: it is recorded when a calibration is saved or the user
    // took over a calibration made on another size, and kept up to date once recorded. A
    // change of the list alone leaves a section saved before sizes were recorded as it was.
    if (OpenedSize.Known() && (recordSize_ || transaction_->ValueExists(section, "BitmapWidth"))) {
        WriteBitmapSize(*transaction_, section, OpenedSize.Width, OpenedSize.Height);
    }
}

bool MapDocument::LoadMapSettings(const std::string& section) {
    // The file's document goes before the lines are parsed: a long list would be held twice.
    std::optional<StoredMapSection> stored =
        ReadMapSection(IniFile(IniPath).Read(), section, Separator());
    seen_ = WithoutLines(stored);
    if (!stored || !UseStoredSize(*stored)) {
        return false;
    }
    List.Assign(std::move(stored->ListLines));
    ParseListLines();
    TakeControls(*stored);
    ReplayStoredClicks(stored->Points);
    return true;
}

void MapDocument::ReplayStoredClicks(const std::array<StoredScalePoint, 2>& stored) {
    for (std::size_t i = 0; i < 2; ++i) {
        TDefinedloc& point = ScaleLocs[i];
        point.LocName = stored[i].LocName;
        point.Latitude = stored[i].Latitude;
        point.Longitude = stored[i].Longitude;
        point.PixelX = stored[i].PixelX;
        point.PixelY = stored[i].PixelY;
    }
    WaitForFirstScalePoint("");
    std::string* const boxes[] = {&ScaleLoc1Text, &ScaleLoc2Text};
    std::string* const captions[] = {&Scale1PixelCaption, &Scale2PixelCaption};
    for (std::size_t i = 0; i < 2; ++i) {
        const TDefinedloc& point = ScaleLocs[i];
        if (!ScaleTextEdited[i]) {
            // Fractions of a second stay in the box, so the next save writes them back.
            *boxes[i] = LocationLineText(point.LocName, point.Latitude, point.Longitude,
                                         AngleForm::Precise);
        }
        // The label always shows this map's stored position, never the previous map's, so the
        // next save writes back what the section held.
        *captions[i] = PixelCaption(point.PixelY, point.PixelX);
        // Point 2 is replayed only after point 1: replayed alone it would be recorded as the
        // first scale point and saved under X1/Y1.
        const bool replay =
            point.PixelX > 0 && point.PixelY > 0 && ScaleClicks == static_cast<int>(i);
        marks_.TextsChanged();
        if (replay) {
            RecordScalePoint(point.PixelX, point.PixelY);
        }
    }
}

bool MapDocument::UseStoredSize(const StoredMapSection& stored) {
    const BitmapSize storedSize{stored.BitmapWidth, stored.BitmapHeight};
    if (!storedSize.Known() || !OpenedSize.Known() || storedSize == OpenedSize) {
        return true;  // sections saved before sizes were recorded load as they always did
    }
    const std::string question = "The calibration stored for " + MapName + " was made on a " +
                                 std::to_string(storedSize.Width) + " x " +
                                 std::to_string(storedSize.Height) + " map; this one is " +
                                 std::to_string(OpenedSize.Width) + " x " +
                                 std::to_string(OpenedSize.Height) + ". Use it?";
    if (marks_.AskYesNo(question)) {
        recordSize_ = true;
        return true;
    }
    declined_ = true;
    DeclinedSize = storedSize;
    return false;
}

// ---------------------------------------------------------------- transactions

void MapDocument::Transact(const std::function<void()>& change) {
    if (!MapLoaded || transaction_ != nullptr) {
        change();  // nothing is saved before a map is open; a nested change is part of the outer
        return;
    }
    tookOver_ = false;
    {
        DeferredMessages messages;
        struct Clear {
            IniDocument*& slot;
            ~Clear() { slot = nullptr; }
        };
        std::optional<StoredMapSection> written;
        IniFile(IniPath).Update([&](IniDocument& document) {
            const Clear clear{transaction_};
            // Whether the section changed is told by its digest; its lines are read only when
            // they are to be taken over.
            if (!declined_ &&
                !SameSection(ReadMapSection(document, MapName, Separator(), false), seen_)) {
                TakeOver(ReadMapSection(document, MapName, Separator()));
            }
            transaction_ = &document;
            change();
            written = ReadMapSection(document, MapName, Separator(), false);
        });
        // Only a write that went through is what the file now holds: after a refused one, the
        // next transaction finds the file as this document last saw it and writes its change too.
        seen_ = std::move(written);
        messages.Release();
    }
    if (tookOver_) {
        RedrawMarks();
    }
}

bool MapDocument::Reload() {
    if (!MapLoaded || transaction_ != nullptr || declined_) {
        return false;
    }
    const IniDocument document = IniFile(IniPath).Read();
    if (SameSection(ReadMapSection(document, MapName, Separator(), false), seen_)) {
        return false;  // our own save, or nothing of this map's section changed
    }
    tookOver_ = false;
    TakeOver(ReadMapSection(document, MapName, Separator()));
    RedrawMarks();
    return true;
}

void MapDocument::TakeOver(std::optional<StoredMapSection> stored) {
    tookOver_ = true;
    const std::optional<StoredMapSection> before = std::move(seen_);
    seen_ = WithoutLines(stored);
    // The selection stays on its line where that line is still there.
    const int selected = List.Selected();
    const std::string selectedText =
        selected >= 0 ? List.Text(static_cast<std::size_t>(selected)) : std::string();
    // A line that did not read was reported when it was first read: only new ones are now.
    std::unordered_set<std::string> reported;
    for (std::size_t k = 0; k < List.Count(); ++k) {
        if (List.Record(k) == nullptr) {
            reported.insert(List.Text(k));
        }
    }
    List.Assign(stored ? std::move(stored->ListLines) : std::vector<std::string>{});
    ParseListLines(reported);
    const bool controlsChanged = TakeControls(stored ? *stored : StoredMapSection{});
    if (selected >= 0) {
        const auto found = FindLine(List, selectedText, static_cast<std::size_t>(selected));
        List.Select(found ? static_cast<int>(*found) : -1);
    }
    const bool pointsChanged = !before || !stored || before->Points != stored->Points;
    if (stored && pointsChanged) {
        // Calibrated anew from the stored points, as a load does; the replay saves nothing.
        ReplayStoredClicks(stored->Points);
    } else if (Calibrated()) {
        if (controlsChanged) {
            Refit();
        }
        ReprojectList();
    }
    marks_.TextsChanged();
}

void MapDocument::RedrawMarks() {
    if (!MapLoaded) {
        return;
    }
    // Dots cannot be taken back one by one: start from a clean map and draw what the list and
    // the calibration still mark.
    marks_.ClearMarks();
    const int clicked = ScaleClicks < 0 ? 0 : (ScaleClicks > 2 ? 2 : ScaleClicks);
    for (int i = 0; i < clicked; ++i) {
        marks_.DrawDot(ScaleLocs[i].PixelX, ScaleLocs[i].PixelY, DotColour::Black);
    }
    for (const FitPoint& point : ControlPoints) {
        const PixelPosition pixel = NearestPixel(BitmapPoint{point.X, point.Y});
        marks_.DrawDot(pixel.X, pixel.Y, DotColour::Black);
    }
    MarkX = -1;
    LocationListClick();
}

// ---------------------------------------------------------------- map loading

std::string MapDocument::MapNameOf(const std::string& path) {
    const std::string name = FileNamePart(path);
    if (!IsValidUtf8(name)) {
        // The file name becomes the section name, which must be text; bytes of an unknown
        // encoding could neither be shown nor be found again.
        throw std::runtime_error(
            "The name of the map file \"" + ValidUtf8(name) +
            "\" is not valid UTF-8. Please rename the file and load it again.");
    }
    return name;
}

void MapDocument::OpenMap(const std::string& path, BitmapSize size) {
    const std::string name = MapNameOf(path);
    const bool anotherMapShown = MapLoaded;
    pointsFromAnotherMap_ = false;
    OpenedSize = size;
    DeclinedSize = {};
    declined_ = false;
    recordSize_ = false;
    MapPath = path;
    MapLoaded = true;
    ClearJournal();
    MarkX = -1;
    MapName = name;
    ScaleCheckCaption.clear();
    ControlPoints.clear();
    unreadControls_.clear();
    Transform = FitTransform::Axis;
    Projection = MapProjection::Spherical;
    fitted_.reset();
    FitResult.reset();
    Comparison.reset();
    FitProblem.clear();
    ScaleTextEdited = {false, false};
    List.Clear();
    marks_.TextsChanged();
    if (LoadMapSettings(MapName)) {
        return;
    }
    ScaleLoc1Text = kNewMapBoxTexts[0];
    ScaleLoc2Text = kNewMapBoxTexts[1];
    pointsFromAnotherMap_ = anotherMapShown;
    Scale1PixelCaption = kUnclickedCaption;
    Scale2PixelCaption = kUnclickedCaption;
    SetScaleCaption = "New map: Define 2 scaling points below to establish scale";
    if (declined_) {
        ScaleCheckCaption =
            "Calibrating this map will replace the calibration stored under " + MapName + ".";
    }
    Scaling = true;
    ScaleClicks = 0;
    marks_.TextsChanged();
}

// ---------------------------------------------------------------- changes

void MapDocument::ClickAt(std::int32_t x, std::int32_t y) {
    if (!MapLoaded) {
        return;  // a click on the empty map area is no point of any map
    }
    Transact([&] {
        if (Scaling) {
            // A scale point can be taken back: the calibration, the texts and the file as they
            // were before it.
            CalibrationState before = CurrentCalibration();
            std::optional<std::string> fileBefore;
            if (transaction_ != nullptr) {
                fileBefore = transaction_->Bytes();
            }
            RecordScalePoint(x, y);
            RecordCalibrationStep(std::move(before), std::move(fileBefore));
            return;
        }
        long double latitude = 0;
        long double longitude = 0;
        PixelToAngles(x, y, Reference(), latitude, longitude);
        AddLocation("Clicked point", latitude, longitude, y, x);
    });
}

std::optional<ClickedPointReadout> MapDocument::ClickReadout(std::int32_t x, std::int32_t y) const {
    if (!MapLoaded || Scaling) {
        return std::nullopt;
    }
    ClickedPointReadout readout;
    PixelToAngles(x, y, Reference(), readout.Latitude, readout.Longitude);
    readout.AnglesText = LocationAnglesText(readout.Latitude, readout.Longitude);
    readout.ScaleFactor = MercatorScaleFactor(readout.Latitude);
    return readout;
}

void MapDocument::LocationListClick() {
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

std::optional<std::size_t> MapDocument::FindSelectedLine(const std::string& text,
                                                         std::size_t index) {
    const std::optional<std::size_t> found = FindLine(List, text, index);
    if (!found) {
        ShowMessage(GoneMessage(text));
    }
    return found;
}

void MapDocument::DeleteSelected() {
    const int selectedBefore = List.Selected();
    const std::string text =
        selectedBefore >= 0 ? List.Text(static_cast<std::size_t>(selectedBefore)) : std::string();
    Transact([&] {
        int selected = -1;
        if (selectedBefore >= 0) {
            const auto found = FindSelectedLine(text, static_cast<std::size_t>(selectedBefore));
            if (!found) {
                return;
            }
            selected = static_cast<int>(*found);
        }
        std::vector<ListHistory::SavedLine> removed;
        if (selected >= 0) {
            removed.push_back(ListHistory::Save(List, static_cast<std::size_t>(selected)));
            List.Remove(static_cast<std::size_t>(selected));
        }
        const int count = static_cast<int>(List.Count());
        List.Select(selected < count ? selected : count - 1);
        if (selected >= 0 && RecordsHistory) {
            History.Record(List, static_cast<std::size_t>(selected), std::move(removed), 0,
                           selected);
            RecordListStep();
        }
        if (transaction_ != nullptr) {
            RewriteListAfterDelete(*transaction_, MapName, selected, List);
        }
    });
}

void MapDocument::ReplaceSelected(const std::string& name, long double latitude,
                                  long double longitude, AngleForm form) {
    const int selectedBefore = List.Selected();
    if (selectedBefore < 0) {
        return;
    }
    const std::string text = List.Text(static_cast<std::size_t>(selectedBefore));
    Transact([&] {
        const auto found = FindSelectedLine(text, static_cast<std::size_t>(selectedBefore));
        if (!found) {
            return;
        }
        const std::size_t index = *found;
        const int selected = static_cast<int>(index);
        const PixelPosition pixel = TypedLocationPixel(latitude, longitude);
        std::vector<ListHistory::SavedLine> before{ListHistory::Save(List, index)};
        List.Remove(index);
        List.Insert(index, LocationLineText(name, latitude, longitude, form),
                    PlaceRecord(name, latitude, longitude, pixel.Y, pixel.X));
        List.Select(selected);
        if (RecordsHistory) {
            History.Record(List, index, std::move(before), 1, selected);
            RecordListStep();
        }
        LocationListClick();
        SaveMapSettings(MapName);
    });
}

void MapDocument::ScaleChange() {
    // The box's text is saved as it stands: the user's last action wins over a reload.
    const std::array<std::string, 2> typed{ScaleLoc1Text, ScaleLoc2Text};
    const std::array<bool, 2> edited = ScaleTextEdited;
    for (std::size_t i = 0; i < 2; ++i) {
        // A latitude the user typed must exist; one read from the file is saved back as it is.
        TDefinedloc typedPoint;
        // A text that does not read gets its messages from the save, once.
        MessageHandler quiet = SetMessageHandler([](const std::string&) {});
        const bool read = edited[i] && ::ParseLocation(typed[i], typedPoint, true);
        SetMessageHandler(std::move(quiet));
        if (read) {
            if (const std::string problem = LatitudeProblem(typedPoint.Latitude);
                !problem.empty()) {
                ShowMessage("Scale point " + std::to_string(i + 1) + ": " + AsSentence(problem) +
                            " Nothing was saved.");
                return;
            }
        }
    }
    Transact([&] {
        if (edited[0]) {
            ScaleLoc1Text = typed[0];
        }
        if (edited[1]) {
            ScaleLoc2Text = typed[1];
        }
        ScaleTextEdited = {false, false};
        SaveMapSettings(MapName);
    });
}

void MapDocument::Rescale() {
    Rescale(CurrentCalibration());
}

void MapDocument::Rescale(const CalibrationState& before) {
    // The list's steps hold records of the calibration that goes; the history starts again with
    // this step, which Undo takes back.
    ClearJournal();
    List.ReleaseRecords();
    ParseAllLocations();
    WaitForFirstScalePoint("");
    MarkX = -1;
    Scale1PixelCaption.clear();
    Scale2PixelCaption.clear();
    ScaleCheckCaption.clear();
    RecordCalibrationStep(before, std::nullopt);
    marks_.TextsChanged();
}

// ---------------------------------------------------------------- the journal

MapDocument::CalibrationState MapDocument::CurrentCalibration() const {
    CalibrationState state;
    state.Scaling = Scaling;
    state.ScaleClicks = ScaleClicks;
    state.ScaleLocs = ScaleLocs;
    state.XScale = XScale;
    state.YScale = YScale;
    state.RefProjX = RefProjX;
    state.RefProjY = RefProjY;
    state.RefPixelX = RefPixelX;
    state.RefPixelY = RefPixelY;
    state.ScaleLoc1Text = ScaleLoc1Text;
    state.ScaleLoc2Text = ScaleLoc2Text;
    state.Scale1PixelCaption = Scale1PixelCaption;
    state.Scale2PixelCaption = Scale2PixelCaption;
    state.SetScaleCaption = SetScaleCaption;
    state.ScaleCheckCaption = ScaleCheckCaption;
    for (std::size_t k = 0; k < List.Count(); ++k) {
        state.Lines.push_back(ListHistory::Save(List, k));
    }
    state.Selected = List.Selected();
    state.RecordSize = recordSize_;
    state.Declined = declined_;
    state.Controls = Controls();
    state.FitResult = FitResult;
    state.FitProblem = FitProblem;
    state.Comparison = Comparison;
    return state;
}

void MapDocument::ApplyCalibration(const CalibrationState& state, bool withList) {
    Scaling = state.Scaling;
    ScaleClicks = state.ScaleClicks;
    ScaleLocs = state.ScaleLocs;
    XScale = state.XScale;
    YScale = state.YScale;
    RefProjX = state.RefProjX;
    RefProjY = state.RefProjY;
    RefPixelX = state.RefPixelX;
    RefPixelY = state.RefPixelY;
    ScaleLoc1Text = state.ScaleLoc1Text;
    ScaleLoc2Text = state.ScaleLoc2Text;
    Scale1PixelCaption = state.Scale1PixelCaption;
    Scale2PixelCaption = state.Scale2PixelCaption;
    SetScaleCaption = state.SetScaleCaption;
    ScaleCheckCaption = state.ScaleCheckCaption;
    ScaleTextEdited = {false, false};
    recordSize_ = state.RecordSize;
    declined_ = state.Declined;
    if (!withList) {
        Refit();  // over the control points as another program left them
        if (Calibrated()) {
            ReprojectList();
        }
        marks_.TextsChanged();
        return;
    }
    std::vector<std::string> texts;
    for (const ListHistory::SavedLine& line : state.Lines) {
        texts.push_back(line.Text);
    }
    List.Assign(std::move(texts));
    for (std::size_t k = 0; k < state.Lines.size(); ++k) {
        if (state.Lines[k].Record) {
            List.Attach(k, std::make_unique<TDefinedloc>(*state.Lines[k].Record));
        }
    }
    List.Select(state.Selected);
    ControlPoints = state.Controls.Points;
    Transform = state.Controls.Transform;
    Projection = state.Controls.Projection;
    FitResult = state.FitResult;
    FitProblem = state.FitProblem;
    Comparison = state.Comparison;
    marks_.TextsChanged();
}

void MapDocument::ClearJournal() {
    History.Clear();
    journal_.clear();
    journalDone_ = 0;
    calibrationSteps_.clear();
}

void MapDocument::RecordListStep() {
    journal_.resize(journalDone_);
    journal_.push_back(JournalEntry{false, 0});
    journalDone_ = journal_.size();
}

void MapDocument::RecordCalibrationStep(CalibrationState before,
                                        std::optional<std::string> fileBefore) {
    History.DropUndone();  // a list step undone before this cannot be redone after it
    journal_.resize(journalDone_);
    std::optional<std::string> fileAfter;
    if (fileBefore && transaction_ != nullptr) {
        fileAfter = transaction_->Bytes();
    }
    calibrationSteps_.push_back(CalibrationStep{std::move(before), CurrentCalibration(),
                                                std::move(fileBefore), std::move(fileAfter)});
    journal_.push_back(JournalEntry{true, calibrationSteps_.size() - 1});
    journalDone_ = journal_.size();
}

bool MapDocument::StepCalibration(bool undo) {
    const CalibrationStep& step =
        calibrationSteps_[journal_[undo ? journalDone_ - 1 : journalDone_].Step];
    const CalibrationState& target = undo ? step.Before : step.After;
    const std::optional<std::string>& from = undo ? step.FileAfter : step.FileBefore;
    const std::optional<std::string>& to = undo ? step.FileBefore : step.FileAfter;
    Transact([&] {
        const bool wrote = transaction_ != nullptr && from && to && *from != *to;
        const bool untouched = !tookOver_ && (!wrote || transaction_->Bytes() == *from);
        // What another program saved meanwhile stays: then only the calibration comes back,
        // over the list as it now is.
        ApplyCalibration(target, untouched);
        if (!wrote) {
            return;  // the step wrote nothing: nothing to write back
        }
        if (untouched) {
            // Nobody changed the file since: it comes back as it was, byte for byte.
            *transaction_ = IniDocument(*to);
        } else {
            SaveMapSettings(MapName);
        }
    });
    journalDone_ += undo ? -1 : 1;
    MarkX = -1;
    RedrawMarks();
    return true;
}

void MapDocument::Undo() {
    StepHistory(true);
}

void MapDocument::Redo() {
    StepHistory(false);
}

void MapDocument::StepHistory(bool undo) {
    const bool canStep = undo ? journalDone_ > 0 : journalDone_ < journal_.size();
    if (canStep && journal_[undo ? journalDone_ - 1 : journalDone_].Calibration) {
        StepCalibration(undo);
        return;
    }
    ListHistory::Outcome outcome = ListHistory::Outcome::Nothing;
    Transact([&] {
        std::optional<ListHistory::ControlState> controls;
        outcome = undo ? History.Undo(List, &controls) : History.Redo(List, &controls);
        if (outcome == ListHistory::Outcome::Applied) {
            if (controls) {
                ApplyControls(*controls);
            }
            SaveMapSettings(MapName);
        }
    });
    if (outcome != ListHistory::Outcome::Nothing && canStep) {
        journalDone_ += undo ? -1 : 1;
    }
    AfterHistoryStep(outcome);
}

void MapDocument::AfterHistoryStep(ListHistory::Outcome outcome) {
    if (outcome == ListHistory::Outcome::Skipped) {
        ShowMessage(
            "That change was skipped: its lines are no longer in the list (another program "
            "changed the map's places).");
        return;
    }
    if (outcome == ListHistory::Outcome::Applied && !tookOver_) {
        RedrawMarks();  // a take-over has drawn them already
    }
}

// ---------------------------------------------------------------- control points and the fit

namespace {
std::string FitSummary(const FitReport& report, std::size_t count) {
    std::string text = TransformKey(report.Fit.Transform) + " fit of " + std::to_string(count) +
                       " points in " + ProjectionName(report.Fit.Projection) + ": RMS residual " +
                       FormatFixed(report.Rms, 1) + " px";
    if (report.CorrectedRms) {
        text += ", corrected " + FormatFixed(*report.CorrectedRms, 1) + " px";
    }
    return text;
}
}  // namespace

std::vector<FitPoint> MapDocument::CalibrationPoints() const {
    std::vector<FitPoint> points;
    if (!Scaling && ScaleClicks == 2) {
        for (const TDefinedloc& scale : ScaleLocs) {
            points.push_back(FitPoint{scale.LocName, scale.Latitude, scale.Longitude,
                                      static_cast<long double>(scale.PixelX),
                                      static_cast<long double>(scale.PixelY)});
        }
    }
    points.insert(points.end(), ControlPoints.begin(), ControlPoints.end());
    return points;
}

std::vector<std::string> MapDocument::ControlLines() const {
    std::vector<std::string> lines;
    for (const FitPoint& point : ControlPoints) {
        lines.push_back(ControlPointText(point));
    }
    lines.insert(lines.end(), unreadControls_.begin(), unreadControls_.end());
    return lines;
}

ListHistory::ControlState MapDocument::Controls() const {
    return ListHistory::ControlState{ControlPoints, Transform, Projection};
}

void MapDocument::ApplyControls(const ListHistory::ControlState& state) {
    ControlPoints = state.Points;
    Transform = state.Transform;
    Projection = state.Projection;
    Refit();
    if (Calibrated()) {
        ReprojectList();
    }
}

bool MapDocument::TakeControls(const StoredMapSection& stored) {
    std::vector<FitPoint> points;
    std::vector<std::string> unread;
    for (std::size_t k = 0; k < stored.ControlLines.size(); ++k) {
        const std::string& line = stored.ControlLines[k];
        FitPoint point;
        if (ParseControlPoint(line, point)) {
            points.push_back(std::move(point));
            continue;
        }
        if (std::find(unreadControls_.begin(), unreadControls_.end(), line) ==
            unreadControls_.end()) {
            ShowMessage("Control point " + std::to_string(k + 1) + "(" + line + ") is invalid");
        }
        unread.push_back(line);
    }
    const FitTransform transform = TransformFromKey(stored.Fit).value_or(FitTransform::Axis);
    const MapProjection projection =
        ProjectionFromKey(stored.Projection).value_or(MapProjection::Spherical);
    const bool changed = points != ControlPoints || unread != unreadControls_ ||
                         transform != Transform || projection != Projection;
    ControlPoints = std::move(points);
    unreadControls_ = std::move(unread);
    Transform = transform;
    Projection = projection;
    return changed;
}

void MapDocument::Refit() {
    FitResult.reset();
    Comparison.reset();
    FitProblem.clear();
    if (Scaling || XScale == 0 || YScale == 0) {
        fitted_.reset();
        return;
    }
    const std::vector<FitPoint> points = CalibrationPoints();
    if (points.size() <= 2 && Projection == MapProjection::Spherical) {
        fitted_.reset();  // the two-point calibration, every rounding included
        ScaleCheckCaption = ScaleCheckText(Reference());
        marks_.TextsChanged();
        return;
    }
    FitAnalysis analysis = AnalyseFit(points, Transform, Projection);
    if (!analysis.Report) {
        FitProblem = analysis.Problem;
        ScaleCheckCaption = analysis.Problem + " The calibration stays as it was.";
        marks_.TextsChanged();
        return;
    }
    fitted_ = analysis.Report->Fit;
    Comparison = CompareProjections(points, Transform);
    ScaleCheckCaption = FitSummary(*analysis.Report, points.size());
    if (Comparison) {
        ScaleCheckCaption += "; " + Comparison->Text;
    }
    FitResult = std::move(analysis.Report);
    marks_.TextsChanged();
}

void MapDocument::ChangeControls(const std::function<bool()>& change) {
    bool changed = false;
    Transact([&] {
        const ListHistory::ControlState before = Controls();
        changed = change();
        if (!changed) {
            return;
        }
        if (RecordsHistory) {
            History.RecordControls(List, before, Controls());
            RecordListStep();
        }
        Refit();
        if (Calibrated()) {
            ReprojectList();
        }
        SaveMapSettings(MapName);
    });
    if (!changed) {
        return;
    }
    if (!FitProblem.empty()) {
        ShowMessage(FitProblem);
    }
    RedrawMarks();
}

void MapDocument::AddControlPoint(const FitPoint& point) {
    ChangeControls([&] {
        ControlPoints.push_back(point);
        return true;
    });
}

void MapDocument::MoveControlPoint(std::size_t index, long double x, long double y) {
    ChangeControls([&] {
        if (index >= ControlPoints.size() ||
            (ControlPoints[index].X == x && ControlPoints[index].Y == y)) {
            return false;
        }
        ControlPoints[index].X = x;
        ControlPoints[index].Y = y;
        return true;
    });
}

void MapDocument::RemoveControlPoint(std::size_t index) {
    ChangeControls([&] {
        if (index >= ControlPoints.size()) {
            return false;
        }
        ControlPoints.erase(ControlPoints.begin() + static_cast<std::ptrdiff_t>(index));
        return true;
    });
}

void MapDocument::ReplaceControls(const std::vector<FitPoint>& points, FitTransform transform,
                                  MapProjection projection) {
    ChangeControls([&] {
        const ListHistory::ControlState now{points, transform, projection};
        const bool changed = !(now == Controls()) || !unreadControls_.empty();
        ControlPoints = points;
        unreadControls_.clear();
        Transform = transform;
        Projection = projection;
        return changed;
    });
}

void MapDocument::SetTransform(FitTransform transform) {
    ChangeControls([&] {
        const bool changed = transform != Transform;
        Transform = transform;
        return changed;
    });
}

void MapDocument::SetProjection(MapProjection projection) {
    ChangeControls([&] {
        const bool changed = projection != Projection;
        Projection = projection;
        return changed;
    });
}
