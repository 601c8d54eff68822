#pragma once
// What the window's core asks of the screen. The Qt window implements it; core tests implement a
// fake that records what was asked. Nothing here includes Qt.

#include <string>

enum class DotColour { Black, Red };

// The three public fields of the location entry dialog, which keep their values between showings.
struct LocationEntry {
    std::string LocName;
    long double Latitude = 0;
    long double Longitude = 0;
    // Show empty boxes instead of the fields' texts (editing a line that holds no place).
    bool Blank = false;
};

class ScreenPort {
  public:
    virtual ~ScreenPort() = default;

    // Loads the bitmap at `path` into the map image, replacing the picture (and erasing every
    // dot). Throws std::runtime_error with a message for the user when it cannot be loaded; the
    // previous picture then stays.
    virtual void LoadBitmap(const std::string& path) = 0;

    // Draws a dot into the map bitmap: a filled circle over (x-3, y-3)..(x+3, y+3), right and
    // bottom edges excluded.
    virtual void DrawDot(int x, int y, DotColour colour) = 0;

    // The location entry dialog: its fields, and a modal showing with `caption`; true on OK.
    virtual LocationEntry DialogFields() const = 0;
    virtual void SetDialogFields(const LocationEntry& fields) = 0;
    virtual bool ExecuteDialog(const std::string& caption) = 0;

    // The core changed texts of controls (scale-point boxes, labels, page caption); the screen
    // shows them anew. Changes to the list reach the view through LocationListObserver.
    virtual void TextsChanged() = 0;
};

// A screen that shows nothing: bitmaps "load" without being read, dots are not drawn, and the
// dialog is always cancelled. For the command-line tool, which needs only the map's name and
// path, and for measuring the core alone.
class NullScreen : public ScreenPort {
  public:
    void LoadBitmap(const std::string&) override {}
    void DrawDot(int, int, DotColour) override {}
    LocationEntry DialogFields() const override { return {}; }
    void SetDialogFields(const LocationEntry&) override {}
    bool ExecuteDialog(const std::string&) override { return false; }
    void TextsChanged() override {}
};
