#pragma once
// What the window's core asks of the screen. The Qt window implements it; core tests implement a
// fake that records what was asked. Nothing here includes Qt.

#include <string>

#include "document/MapMarks.h"

// The three public fields of the location entry dialog, which keep their values between showings.
struct LocationEntry {
    std::string LocName;
    long double Latitude = 0;
    long double Longitude = 0;
    // Show empty boxes instead of the fields' texts (editing a line that holds no place).
    bool Blank = false;
    // Show the angles with the precision they hold (AngleToPreciseStr), for a line that keeps
    // more than whole seconds, instead of the whole seconds every typed place is written with.
    bool Precise = false;
};

// The marks and texts of the map (document/MapMarks.h), and the entry dialog.
class ScreenPort : public MapMarks {
  public:
    // The location entry dialog: its fields, and a modal showing with `caption`; true on OK.
    virtual LocationEntry DialogFields() const = 0;
    virtual void SetDialogFields(const LocationEntry& fields) = 0;
    virtual bool ExecuteDialog(const std::string& caption) = 0;
    // Asks before Rescale forgets a calibration: `question`, Yes or No (No the default); true
    // for Yes.
    virtual bool ConfirmRescale(const std::string& question) = 0;
};

// A screen that shows nothing: bitmaps "load" without being read, dots are not drawn, and the
// dialog is always cancelled. For measuring the window's core alone.
class NullScreen : public ScreenPort {
  public:
    void LoadBitmap(const std::string&) override {}
    void DrawDot(int, int, DotColour) override {}
    void ClearMarks() override {}
    LocationEntry DialogFields() const override { return {}; }
    void SetDialogFields(const LocationEntry&) override {}
    bool ExecuteDialog(const std::string&) override { return false; }
    bool ConfirmRescale(const std::string&) override { return true; }
    void TextsChanged() override {}
};
