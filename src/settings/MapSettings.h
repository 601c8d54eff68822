#pragma once
// A map's section of the settings file: saving it from the window's controls, rewriting its list
// after a deletion, and reading it back. Each operation reads the file once and writes it at most
// once; nothing is cached between operations. A refused write throws
// std::runtime_error("Unable to write to <path>") and leaves the file as it was.

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/LocationList.h"
#include "model/PlaneFit.h"

class IniDocument;

// What a save reads from the window: the saved state of the scale points lives in the texts of
// the two scale-point boxes and the captions of the two pixel labels.
struct MapSettingsInputs {
    const std::string& ScaleLoc1Text;
    const std::string& ScaleLoc2Text;
    const std::string& Scale1PixelCaption;
    const std::string& Scale2PixelCaption;
    int ScaleClicks;  // scale points recorded since scaling began
    const LocationList& List;
    // The document takes the list's new lines from List itself when it is written, rather than
    // a copy of each (IniDocument::WriteNumberedRun): for a caller that writes the document
    // before List changes again.
    bool ListTakenWhenWritten = false;
};

// Writes the scale points and the list into `section` of the file at `iniPath`. An invalid
// scale-point text shows its message (ShowMessage) and no pixel or list key is written; surplus
// list keys are deleted either way. `decimalSeparator` is the one floats are written with.
// The texts are validated, and any message shown, before the file is locked; the keys are then
// written in one update, so a refused write leaves nothing of this save in the file.
void SaveMapSettings(const std::string& iniPath, const std::string& section,
                     const MapSettingsInputs& inputs, char decimalSeparator);

// The same save into a document already read under the file's lock, as part of a larger update.
// Messages are shown through ShowMessage as they are found: a caller that holds the lock defers
// them until it lets go.
void WriteMapSettings(IniDocument& document, const std::string& section,
                      const MapSettingsInputs& inputs, char decimalSeparator);

// Records the size of the bitmap the section is saved for, in keys of our own after the others.
void WriteBitmapSize(IniDocument& document, const std::string& section, std::int32_t width,
                     std::int32_t height);

// The list rewrite after Delete: `removedIndex` is the 0-based line that was selected when the
// key was released (-1 for none); `list` holds the lines after the removal.
void RewriteListAfterDelete(const std::string& iniPath, const std::string& section,
                            int removedIndex, const LocationList& list);
void RewriteListAfterDelete(IniDocument& document, const std::string& section, int removedIndex,
                            const LocationList& list);

struct StoredScalePoint {
    std::string LocName;  // "Unknown" when the key is missing
    long double Latitude = 0;
    long double Longitude = 0;
    std::int32_t PixelX = 0;
    std::int32_t PixelY = 0;
};

struct StoredMapSection {
    std::vector<std::string> ListLines;      // ListItem01.. up to the first missing or empty one
    std::array<StoredScalePoint, 2> Points;  // scale point 1 and 2
    // The size of the bitmap the section was last saved for (BitmapWidth, BitmapHeight); 0 when
    // the section does not say.
    std::int32_t BitmapWidth = 0;
    std::int32_t BitmapHeight = 0;
    // Control01.. up to the first missing or empty one, as stored; Fit and Projection as stored
    // (empty when missing).
    std::vector<std::string> ControlLines;
    std::string Fit;
    std::string Projection;
    // How many list lines the section holds and a digest of their texts, read with or without
    // the lines themselves: a document that only needs to know whether its section changed
    // compares these instead of holding a copy of every line.
    std::size_t ListCount = 0;
    std::uint64_t ListDigest = 0;

    bool operator==(const StoredMapSection&) const = default;
};

// Whether two readings of a section (each possibly without its lines) hold the same: every
// field but ListLines, the lines by their count and digest.
bool SameSection(const std::optional<StoredMapSection>& a,
                 const std::optional<StoredMapSection>& b);
// `stored` without its list lines (count and digest kept): what a document keeps of what it
// last read or wrote.
std::optional<StoredMapSection> WithoutLines(const std::optional<StoredMapSection>& stored);

inline bool operator==(const StoredScalePoint& a, const StoredScalePoint& b) {
    return a.LocName == b.LocName && a.Latitude == b.Latitude && a.Longitude == b.Longitude &&
           a.PixelX == b.PixelX && a.PixelY == b.PixelY;
}

// Reads `section`; nullopt when the file is missing or the section holds no key.
// `decimalSeparator` is the one floats are read with; a value that does not parse reads as 0.
std::optional<StoredMapSection> ReadMapSection(const std::string& iniPath,
                                               const std::string& section, char decimalSeparator);
// The same from a document already read; without `withLines` ListLines stays empty (the count
// and the digest are read all the same).
std::optional<StoredMapSection> ReadMapSection(const IniDocument& document,
                                               const std::string& section, char decimalSeparator,
                                               bool withLines = true);

// Hands `take` the list lines of `section` in order, as ReadMapSection reads them: ListItem01..
// up to the first missing or empty one.
void ForEachListLine(const IniDocument& document, const std::string& section,
                     const std::function<void(std::string_view line)>& take);

// A control point's key text "NAME; LAT; LON; X; Y": the angles as AngleToPreciseStr writes
// them, X and Y (program coordinates) with up to 3 decimals and "." always ("251.5").
std::string ControlPointText(const FitPoint& point);
// Reads such a text; the name is everything before the last four ";"-separated fields. False
// (nothing of `point` changed) when a field does not read; StrToAngle may show its message.
bool ParseControlPoint(const std::string& text, FitPoint& point);

// Writes the control points' keys: `lines` as Control01.. (surplus keys deleted), then Fit and
// Projection, each only when it is not the default (axis, spherical) or the section holds it
// already, so a map without control points saves exactly as it always did.
void WriteControlPoints(IniDocument& document, const std::string& section,
                        const std::vector<std::string>& lines, FitTransform transform,
                        MapProjection projection);
