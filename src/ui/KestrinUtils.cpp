#include "ui/KestrinUtils.h"

#include <algorithm>
#include <string_view>

#include "ui/CoreText.h"

namespace {

// Replaces every non-overlapping occurrence of `from`, scanning left to right.
std::string ReplaceAll(const std::string& text, std::string_view from, std::string_view to) {
    std::string result;
    result.reserve(text.size());
    std::size_t start = 0;
    for (std::size_t hit = text.find(from); hit != std::string::npos;
         hit = text.find(from, start)) {
        result.append(text, start, hit - start);
        result.append(to);
        start = hit + from.size();
    }
    result.append(text, start, std::string::npos);
    return result;
}

}  // namespace

std::string ReformatMemoText(const std::string& text) {
    // The paragraph breaks are parked as CR CR while the remaining line breaks turn into
    // spaces, then restored.
    std::string result = ReplaceAll(text, "\r\n\r\n", "\r\r");
    result = ReplaceAll(result, "\r\n", " ");
    return ReplaceAll(result, "\r\r", "\r\n\r\n");
}

std::string MemoText(const QTextEdit& memo) {
    return ReplaceAll(ToCore(memo.toPlainText()), "\n", "\r\n");
}

void SetMemoText(QTextEdit& memo, const std::string& text) {
    memo.setPlainText(FromCore(ReplaceAll(text, "\r\n", "\n")));
}

void ReformatMemo(QTextEdit& memo) {
    SetMemoText(memo, ReformatMemoText(MemoText(memo)));
    memo.setLineWrapMode(QTextEdit::WidgetWidth);
}

void SetMemoMargins(TMemo& memo, int Left, int Top, int Right, int Bottom) {
    // The viewport is the client rectangle less the margins now in force; measuring from the
    // client rectangle means the new margins simply replace the old ones.
    memo.setViewportMargins(std::max(Left, 0), std::max(Top, 0), std::max(Right, 0),
                            std::max(Bottom, 0));
}
