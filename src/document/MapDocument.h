#pragma once
// One map's domain: its section of the settings file, its calibration (two scale points), its
// location list and the history of that list, and every operation that changes them. The window
// (window/MainWindowCore.h) and quillmap-tool both work on a map through this class.
//
// The settings file is shared with other programs (another window, quillmap-tool, an editor).
// Every operation that changes the section is one transaction on the file as it is at that
// moment: under the file's lock the section is read, and when it is no longer what this document
// last read or wrote, the document takes the stored section over first (its list, its scale
// points); only then is the operation applied and the section written. So nothing another program
// saved in between is lost, and no save of ours leaves a gap in the list keys. Messages found
// while the lock is held are shown after it is let go, so no message box holds up another
// program waiting for the file.
//
// Errors the toolkit would raise (a bitmap that cannot be loaded, a settings file that cannot be
// written) are thrown as std::runtime_error; validation messages go through ShowMessage.

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "document/MapMarks.h"
#include "model/Calibration.h"
#include "model/ListHistory.h"
#include "model/LocationLine.h"
#include "model/LocationList.h"
#include "model/TDefinedloc.h"
#include "settings/MapSettings.h"
#include "settings/SettingsLocation.h"

class IniDocument;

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

class MapDocument {
  public:
    // A document over the settings file and maps of `places`, showing its marks on `marks`.
    MapDocument(MapMarks& marks, ProgramPlaces places);
    virtual ~MapDocument() = default;
    MapDocument(const MapDocument&) = delete;
    MapDocument& operator=(const MapDocument&) = delete;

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
    // A map has been opened. Until one has, nothing is saved: a save would overwrite the stored
    // calibration of the default map.
    bool MapLoaded = false;

    // --- The saved form of the scale points, as the window's controls show it (UTF-8): the texts
    // of the two scale-point boxes and the captions of the two pixel labels. A save writes them.
    std::string ScaleLoc1Text = "Cape Alava, WA; 48 10 N; 124 44 W";
    std::string ScaleLoc2Text = "Ballast Key, FL; 24 31 15 N; 81 57 49 W";
    std::string Scale1PixelCaption;
    std::string Scale2PixelCaption;
    // The user is typing in scale-point box 1 or 2: a reload of the section keeps that box's
    // text, and leaving the box saves it.
    std::array<bool, 2> ScaleTextEdited{false, false};
    std::string SetScaleCaption = "Click 1st scale point:";
    // The conformality check of the last completed calibration, for the status bar; empty from
    // each map load or Rescale until a calibration completes.
    std::string ScaleCheckCaption;
    LocationList List;  // the five default lines at creation
    // The changes to List that Undo and Redo step through, this document's own changes only; it
    // belongs to the map shown, so a load or Rescale clears it.
    ListHistory History;
    // Whether changes go into History. A program that never undoes (quillmap-tool) turns it off:
    // a step copies every line it touched with its record, a million for a large import.
    bool RecordsHistory = true;
    // Whether places added at once (AddLocations) keep their records in the list. A program
    // that ends after the import (quillmap-tool) has no use for a million of them.
    bool KeepsAddedRecords = true;

    // Undo and Redo step through both History and the calibration's changes (Rescale, a
    // scale-point click, Change Name or Lat/Long), in the order they were made.
    bool CanUndo() const { return journalDone_ > 0; }
    bool CanRedo() const { return journalDone_ < journal_.size(); }
    // --- Control points: places beyond the two scale points, and how all points are fitted.
    // With the two scale points alone on the spherical Mercator the calibration is the
    // two-point one; with three or more points (scale points first, then the control points), or
    // another projection, it is the least-squares fit of Transform in Projection.
    std::vector<FitPoint> ControlPoints;
    FitTransform Transform = FitTransform::Axis;
    MapProjection Projection = MapProjection::Spherical;
    // The fit in use with the error of each point (nullopt while the calibration is the
    // two-point one), why the last fit could not be made (the calibration before it stays), and
    // the three projections compared when the points outnumber what the transform needs.
    std::optional<FitReport> FitResult;
    std::string FitProblem;
    std::optional<ProjectionComparison> Comparison;
    // The points the calibration rests on: the two scale points once both are clicked, then the
    // control points. The first two are the scale points exactly when ScaleClicks is 2.
    std::vector<FitPoint> CalibrationPoints() const;

    // The decimal separator of the user's locale, asked at each save and load.
    std::function<char()> DecimalSeparator;

    // --- Operations.
    bool ParseLocation(const std::string& line, TDefinedloc& record) const;
    void ParseAllLocations();
    void RecordScalePoint(std::int32_t x, std::int32_t y);
    void AddLocation(const std::string& name, long double latitude, long double longitude,
                     std::int32_t y, std::int32_t x);
    // Adds every place of `places` (LocName, Latitude, Longitude) as AddLocation adds a typed
    // place, each placed by the typed-location mapping, in one transaction and one history step;
    // their lines keep the precision the places came with (AngleForm::Precise).
    // Only while calibrated; nothing is added for an empty `places`.
    void AddLocations(const std::vector<TDefinedloc>& places);
    // The same, letting go of `places` once they are in the list, before the save needs room.
    void AddLocations(std::vector<TDefinedloc>&& places);
    void HighlightPoint(std::int32_t x, std::int32_t y);
    void SaveMapSettings(const std::string& section);
    bool LoadMapSettings(const std::string& section);
    // Opens the map at `path` (the file system's bytes): its name becomes the section, which is
    // read. A file name that is not valid UTF-8 is refused before anything changes. Nothing here
    // reads the bitmap itself: the window loads it first (MainWindowCore::LoadMap).
    //
    // `size` is the bitmap's size as loaded (unknown: 0 x 0). A section saved for a bitmap of
    // another size is used only when the user answers Yes to the question about it; after No the
    // map opens as a map without a section, and nothing is saved until a scale point is clicked,
    // which begins to replace the stored calibration.
    void OpenMap(const std::string& path, BitmapSize size = {});
    // The bitmap's size as the map was opened, recorded by each save; the stored section's size
    // when the user declined it (else 0 x 0).
    BitmapSize OpenedSize;
    BitmapSize DeclinedSize;
    // The section name of the map at `path`: its file name. Throws std::runtime_error for a name
    // that is not valid UTF-8.
    static std::string MapNameOf(const std::string& path);

    // --- The calibration's mappings; meaningful only when calibrated.
    bool Calibrated() const;
    // Whether ScaleLocs[n] (n 0 or 1) still holds the scale point of the map shown before this
    // one, which means nothing here: this map was opened without scale points, after another
    // map, and the user has not defined point n for it yet. (The first map of a run starts from
    // the default points instead, which are meant for the default map.)
    bool ScalePointFromAnotherMap(int n) const;
    // The pixel at which Add a location places a typed place (degrees).
    PixelPosition TypedLocationPixel(long double latitude, long double longitude) const;
    // The reference values and scale factors of the calibration, for mappings done outside the
    // document (overlays); meaningful only while Scaling is false.
    ScaleReference Reference() const;

    // --- Changes, each one transaction on the settings file.
    // A click on bitmap pixel (x, y): a scale point while scaling, else a "Clicked point".
    void ClickAt(std::int32_t x, std::int32_t y);
    // What ClickAt(x, y) would add now, or nothing while scale points are being recorded or no
    // map is open. Changes nothing.
    std::optional<ClickedPointReadout> ClickReadout(std::int32_t x, std::int32_t y) const;
    // Marks the selected line's place red.
    void LocationListClick();
    // Removes the selected line (the Delete key), found by its text nearest its index; with no
    // line selected the list is written again unchanged. A line another program removed is not
    // there to delete: a message says so and nothing changes.
    void DeleteSelected();
    // Rewrites the selected line (found as DeleteSelected finds it) as the place `entry`, placed
    // by the typed-location mapping, its angles written in `form`.
    void ReplaceSelected(const std::string& name, long double latitude, long double longitude,
                         AngleForm form = AngleForm::WholeSeconds);
    // Saves the scale-point boxes as they are (a box lost the focus): the user's last action wins.
    void ScaleChange();
    // Forgets the calibration and waits for the first scale point; the list stays. Undo brings
    // back the state `before` (what it was before the scale points were edited), or the state
    // before this call.
    struct CalibrationState;
    void Rescale();
    void Rescale(const CalibrationState& before);
    // What the calibration, the scale points, their texts and the list are now.
    CalibrationState CurrentCalibration() const;
    // Steps back or forward through History: this document's own changes, found by their lines'
    // texts nearest their index. A step whose lines another program removed is skipped with a
    // message. When no other program changed the section, the file comes back byte for byte.
    void Undo();
    void Redo();

    // Control points, each change one transaction and one history step, re-fitting at once.
    // An index counts control points from 0; one out of range changes nothing.
    void AddControlPoint(const FitPoint& point);
    void MoveControlPoint(std::size_t index, long double x, long double y);
    void RemoveControlPoint(std::size_t index);
    // Replaces every control point and the fit's choices at once (quillmap-tool calibrate).
    void ReplaceControls(const std::vector<FitPoint>& points, FitTransform transform,
                         MapProjection projection);
    // Fits the same points with another transform or in another projection.
    void SetTransform(FitTransform transform);
    void SetProjection(MapProjection projection);

    // Takes over what another program saved in the section, when it differs from what this
    // document last read or wrote: the list (the selection stays on its line where that line is
    // still there) and the scale points (a box being edited keeps its text). Returns whether
    // anything was taken over. Reads without the lock: a save replaces the file whole.
    bool Reload();

  protected:
    // Runs `change` as one transaction on the settings file: under its lock, the stored section is
    // taken over when it changed, then `change` runs, and every save it makes goes into the same
    // update. Messages wait until the lock is let go. Before a map is open `change` just runs.
    void Transact(const std::function<void()>& change);
    // Draws the marks anew with what the list and the calibration mark, after a change that
    // removed or moved marks (dots cannot be taken back one by one).
    void RedrawMarks();
    void WaitForFirstScalePoint(const std::string& prefix);

  public:
    struct CalibrationState {
        bool Scaling = false;
        std::int32_t ScaleClicks = 0;
        std::array<TDefinedloc, 2> ScaleLocs;
        long double XScale = 0, YScale = 0, RefProjX = 0, RefProjY = 0;
        std::int32_t RefPixelX = 0, RefPixelY = 0;
        std::string ScaleLoc1Text, ScaleLoc2Text, Scale1PixelCaption, Scale2PixelCaption;
        std::string SetScaleCaption, ScaleCheckCaption;
        std::vector<ListHistory::SavedLine> Lines;
        int Selected = -1;
        bool RecordSize = false;
        bool Declined = false;
        ListHistory::ControlState Controls;
        std::optional<FitReport> FitResult;
        std::string FitProblem;
        std::optional<ProjectionComparison> Comparison;
    };

  private:
    // One change of the calibration, with the settings file as it was before and after it.
    struct CalibrationStep {
        CalibrationState Before;
        CalibrationState After;
        std::optional<std::string> FileBefore;  // none: the change wrote nothing
        std::optional<std::string> FileAfter;
    };
    struct JournalEntry {
        bool Calibration = false;
        std::size_t Step = 0;  // into calibrationSteps_
    };
    void RecordListStep();
    void RecordCalibrationStep(CalibrationState before, std::optional<std::string> fileBefore);
    void ApplyCalibration(const CalibrationState& state, bool withList);
    bool StepCalibration(bool undo);
    void ClearJournal();
    std::vector<JournalEntry> journal_;
    std::size_t journalDone_ = 0;
    std::vector<CalibrationStep> calibrationSteps_;

    ListHistory::ControlState Controls() const;
    void ApplyControls(const ListHistory::ControlState& state);
    // Runs `change` on the control points as one transaction and one history step; `change`
    // returns false when it changed nothing.
    void ChangeControls(const std::function<bool()>& change);
    // Takes the stored control points, Fit and Projection; true when they differ from ours.
    bool TakeControls(const StoredMapSection& stored);
    // Fits the calibration's points anew (while calibrated) and says so in ScaleCheckCaption.
    void Refit();
    std::vector<std::string> ControlLines() const;
    char Separator() const;
    void AddPlaces(const std::vector<TDefinedloc>& places, const std::function<void()>& appended);
    void AppendLocation(const std::string& name, long double latitude, long double longitude,
                        std::int32_t y, std::int32_t x, AngleForm form = AngleForm::WholeSeconds,
                        bool keepRecord = true);
    // Attaches each line's record; a line that does not read gets a message, unless it is in
    // `reported`.
    void ParseListLines(const std::unordered_set<std::string>& reported = {});
    void CompleteCalibration(bool changed);
    void ReprojectList();
    // Takes the stored scale points over and calibrates anew from them: the scale is set again
    // and each point with a stored position is clicked once more.
    void ReplayStoredClicks(const std::array<StoredScalePoint, 2>& stored);
    void TakeOver(std::optional<StoredMapSection> stored);
    void AfterHistoryStep(ListHistory::Outcome outcome);
    // Undo (`undo`) or Redo: the journal's next step, a list step or a calibration step.
    void StepHistory(bool undo);
    // The selected line's text and index, and where that line stands now (nullopt when it is
    // gone, after a message).
    std::optional<std::size_t> FindSelectedLine(const std::string& text, std::size_t index);

    MapMarks& marks_;
    // What this document last read or wrote of its section, without its list lines (their
    // count and digest tell a change); nullopt for none.
    std::optional<StoredMapSection> seen_;
    // The document read under the lock while a transaction runs; saves go into it.
    IniDocument* transaction_ = nullptr;
    // A transaction took over another program's section: the marks are drawn anew after it.
    bool tookOver_ = false;
    // The user declined the section stored for a bitmap of another size: it is neither shown nor
    // written until the user clicks a scale point of this one.
    bool declined_ = false;
    // The next save records the bitmap's size (a calibration was completed, or one made on
    // another size was taken over).
    bool recordSize_ = false;
    // This map was opened without a section after another map: see ScalePointFromAnotherMap.
    bool pointsFromAnotherMap_ = false;
    bool UseStoredSize(const StoredMapSection& stored);
    // The fit the mappings use, kept when a later fit cannot be made.
    std::optional<PlaneFit> fitted_;
    // Control keys that did not read: written back as they were, so nothing stored is lost.
    std::vector<std::string> unreadControls_;
};
