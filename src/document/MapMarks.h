#pragma once
// What a map document asks of whatever shows the map: the marks it draws and the texts it changed.
// The window implements it; quillmap-tool uses NoMarks, which shows nothing.

#include <string>

enum class DotColour { Black, Red };

// A bitmap's size in pixels; 0 x 0 when it is not known.
struct BitmapSize {
    int Width = 0;
    int Height = 0;
    bool Known() const { return Width > 0 && Height > 0; }
    bool operator==(const BitmapSize&) const = default;
};

class MapMarks {
  public:
    virtual ~MapMarks() = default;

    // Loads the bitmap at `path` into the map image, replacing the picture (and taking every
    // dot off). Throws std::runtime_error with a message for the user when it cannot be loaded; the
    // previous picture then stays.
    virtual void LoadBitmap(const std::string& path) = 0;

    // Draws a dot over the map: a filled circle over (x-3, y-3)..(x+3, y+3), right and bottom
    // edges excluded, at 100 %. Dots stay until the next load or ClearMarks.
    virtual void DrawDot(int x, int y, DotColour colour) = 0;
    // Takes every dot off the map; the bitmap stays as it is.
    virtual void ClearMarks() = 0;

    // The document changed texts that controls show (scale-point boxes, labels, captions).
    // Changes to the list reach a view through LocationListObserver.
    virtual void TextsChanged() = 0;

    // The size of the bitmap last loaded; unknown where nothing is read.
    virtual BitmapSize LoadedSize() const { return {}; }

    // Asks the user `question`, to be answered Yes or No; true for Yes. Where nobody can be
    // asked, the answer is No, which changes nothing stored.
    virtual bool AskYesNo(const std::string& question) {
        (void)question;
        return false;
    }
};

// Marks that go nowhere: bitmaps "load" without being read and dots are not drawn.
class NoMarks : public MapMarks {
  public:
    void LoadBitmap(const std::string&) override {}
    void DrawDot(int, int, DotColour) override {}
    void ClearMarks() override {}
    void TextsChanged() override {}
};
