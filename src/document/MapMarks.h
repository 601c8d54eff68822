#pragma once
// What a map document asks of whatever shows the map: the marks it draws and the texts it changed.
// The window implements it; quillmap-tool uses NoMarks, which shows nothing.

#include <string>

enum class DotColour { Black, Red };

class MapMarks {
  public:
    virtual ~MapMarks() = default;

    // Loads the bitmap at `path` into the map image, replacing the picture (and erasing every
    // dot). Throws std::runtime_error with a message for the user when it cannot be loaded; the
    // previous picture then stays.
    virtual void LoadBitmap(const std::string& path) = 0;

    // Draws a dot into the map bitmap: a filled circle over (x-3, y-3)..(x+3, y+3), right and
    // bottom edges excluded.
    virtual void DrawDot(int x, int y, DotColour colour) = 0;

    // The document changed texts that controls show (scale-point boxes, labels, captions).
    // Changes to the list reach a view through LocationListObserver.
    virtual void TextsChanged() = 0;
};

// Marks that go nowhere: bitmaps "load" without being read and dots are not drawn.
class NoMarks : public MapMarks {
  public:
    void LoadBitmap(const std::string&) override {}
    void DrawDot(int, int, DotColour) override {}
    void TextsChanged() override {}
};
