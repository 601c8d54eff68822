#include "ShippedSettings.h"

#include <stdexcept>

#include "platform/ValueText.h"

namespace {

constexpr const char* LineEnd = "\r\n";

// The maps ship for a "." separator, the one the program writes where no regional setting
// names another.
constexpr char DecimalPoint = '.';

void AddKey(std::string& text, const std::string& key, const std::string& value) {
    text += key + "=" + value + LineEnd;
}

void AddAngles(std::string& text, const ShippedScalePoint& p, const std::string& n) {
    AddKey(text, "Sname" + n, p.Name);
    AddKey(text, "Latitude" + n, FloatToText(static_cast<double>(p.Latitude), DecimalPoint));
    AddKey(text, "Longitude" + n, FloatToText(static_cast<double>(p.Longitude), DecimalPoint));
}

void AddPixel(std::string& text, const ShippedScalePoint& p, const std::string& n) {
    if (p.PixelX <= 0 || p.PixelY <= 0) {
        // The program treats a pixel of 0 or less as "not clicked" and would not replay it.
        throw std::invalid_argument("scale point " + p.Name + " lies off its map");
    }
    AddKey(text, "Y" + n, IntegerToText(p.PixelY));
    AddKey(text, "X" + n, IntegerToText(p.PixelX));
}

}  // namespace

long double WholeSecondAngle(int degrees, int minutes, int seconds, bool negative) {
    const long double magnitude = degrees + minutes / 60.0L + seconds / 3600.0L;
    return negative ? -magnitude : magnitude;
}

std::string ShippedSettingsText(const std::vector<ShippedSection>& sections) {
    std::string text;
    for (const ShippedSection& section : sections) {
        if (!text.empty()) {
            text += LineEnd;
        }
        text += "[" + section.MapName + "]" + LineEnd;
        // The order in which the program's first two scale clicks write the keys.
        AddAngles(text, section.Point1, "1");
        AddPixel(text, section.Point1, "1");
        AddPixel(text, section.Point2, "2");
        AddAngles(text, section.Point2, "2");
        for (std::size_t k = 0; k < section.ListLines.size(); ++k) {
            // Padded in place: a literal prepended to the number draws GCC 12's false
            // -Wrestrict at -O3 (GCC bug 105329).
            std::string number = IntegerToText(static_cast<std::int32_t>(k + 1));
            if (k < 9) {
                number.insert(number.begin(), '0');
            }
            AddKey(text, "ListItem" + number, section.ListLines[k]);
        }
    }
    return text;
}
