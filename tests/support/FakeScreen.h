#pragma once
// A ScreenPort that records what the core asked of the screen, with scripted dialog answers.

#include <deque>
#include <functional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "window/ScreenPort.h"

struct Dot {
    int x;
    int y;
    DotColour colour;
    bool operator==(const Dot&) const = default;
};

class FakeScreen : public ScreenPort {
  public:
    // Bitmaps that load; any other path fails as an unreadable picture would.
    std::set<std::string> loadable{"USA.bmp"};
    std::vector<std::string> loads;  // paths loaded successfully
    std::vector<Dot> dots;           // dots drawn since the last successful load or clearing
    int clears = 0;                  // the marks were taken off without a load
    std::vector<std::string> dialogCaptions;
    // Each showing of the dialog takes the next answer: it may edit the fields and returns
    // whether the user pressed OK. With no answer left the dialog is cancelled.
    std::deque<std::function<bool(LocationEntry&)>> dialogAnswers;
    LocationEntry fields;
    int textsChanged = 0;

    void LoadBitmap(const std::string& path) override {
        if (loadable.count(path) == 0) {
            throw std::runtime_error("Cannot load the map " + path);
        }
        loads.push_back(path);
        dots.clear();
    }
    void DrawDot(int x, int y, DotColour colour) override { dots.push_back({x, y, colour}); }
    void ClearMarks() override {
        ++clears;
        dots.clear();
    }
    LocationEntry DialogFields() const override { return fields; }
    void SetDialogFields(const LocationEntry& entry) override { fields = entry; }
    bool ExecuteDialog(const std::string& caption) override {
        dialogCaptions.push_back(caption);
        if (dialogAnswers.empty()) {
            return false;
        }
        auto answer = std::move(dialogAnswers.front());
        dialogAnswers.pop_front();
        return answer(fields);
    }
    void TextsChanged() override { ++textsChanged; }
    // Rescale's question, and the answer the user gives.
    std::vector<std::string> rescaleQuestions;
    bool rescaleAnswer = true;
    bool ConfirmRescale(const std::string& question) override {
        rescaleQuestions.push_back(question);
        return rescaleAnswer;
    }
};

// A dialog answer that types the given values and presses OK.
inline std::function<bool(LocationEntry&)> Confirm(std::string name, long double latitude,
                                                   long double longitude) {
    return [=](LocationEntry& entry) {
        entry = LocationEntry{name, latitude, longitude};
        return true;
    };
}
inline bool Cancel(LocationEntry&) {
    return false;
}
