/*
 * Cuts CSV text into records in one forward pass. The constructor drops a byte order mark and
 * settles the delimiter; each call of Next then resumes where the last one stopped, so position
 * and line number always move together. The text is viewed, not copied, and has to outlive the
 * reader.
 */
#include "exchange/CsvReader.h"

#include <array>

namespace {
constexpr std::array<char, 3> kDelimiters = {',', ';', '\t'};

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

// The delimiter of the header line that starts `text`.
char FindDelimiter(std::string_view text) {
    std::array<std::size_t, kDelimiters.size()> counts{};
    bool quoted = false;
    for (const char c : text) {
        if (c == '"') {
            quoted = !quoted;  // a doubled quote toggles twice
        } else if (!quoted && (c == '\n' || c == '\r')) {
            break;
        } else if (!quoted) {
            for (std::size_t k = 0; k < kDelimiters.size(); ++k) {
                counts[k] += c == kDelimiters[k] ? 1 : 0;
            }
        }
    }
    std::size_t best = 0;
    for (std::size_t k = 1; k < kDelimiters.size(); ++k) {
        // Only a strictly larger count wins, so a tie keeps the earlier delimiter. The header
        // "a;b;c,d" counts 1, 2, 0 and gives ";".
        best = counts[k] > counts[best] ? k : best;
    }
    return kDelimiters[best];
}
}  // namespace

CsvReader::CsvReader(std::string_view text) : text_(text) {
    if (text_.substr(0, 3) == "\xEF\xBB\xBF") {
        text_.remove_prefix(3);
    }
    delimiter_ = FindDelimiter(text_);
}

// Reads the character without a bounds check, so callers first make sure that `at` is inside the
// text.
bool CsvReader::AtLineEnd(std::size_t at) const {
    return text_[at] == '\n' || text_[at] == '\r';
}

void CsvReader::SkipLineEnd() {
    if (pos_ < text_.size()) {
        // CRLF is stepped over as one line end, so it raises the line number once.
        pos_ += (text_[pos_] == '\r' && pos_ + 1 < text_.size() && text_[pos_ + 1] == '\n') ? 2 : 1;
        ++line_;
    }
}

bool CsvReader::Next(CsvRecord& record, std::string& error) {
    error.clear();
    while (pos_ < text_.size()) {
        record.Row = line_;
        std::size_t count = 0;
        bool blank = true;  // nothing but blanks so far, and no quote
        while (true) {
            // Grows only when a record has more fields than any slot left from the one before;
            // otherwise the old string is cleared and refilled.
            if (count == record.Fields.size()) {
                record.Fields.emplace_back();
            }
            std::string& field = record.Fields[count++];
            field.clear();
            // A quote opens a quoted field only as the first character; in ab"c it is plain text.
            if (pos_ < text_.size() && text_[pos_] == '"') {
                blank = false;
                ++pos_;
                while (true) {
                    if (pos_ >= text_.size()) {
                        error = "row " + std::to_string(record.Row) +
                                ": a quoted field has no closing quote";
                        // Moving to the end makes a further call return false with an empty error.
                        pos_ = text_.size();
                        return false;
                    }
                    const char c = text_[pos_];
                    if (c == '"') {
                        if (pos_ + 1 < text_.size() && text_[pos_ + 1] == '"') {
                            field += '"';
                            pos_ += 2;
                            continue;
                        }
                        ++pos_;
                        break;
                    }
                    // A quoted line break counts as a line: CRLF once, a lone CR or LF once.
                    if (c == '\n' ||
                        (c == '\r' && (pos_ + 1 >= text_.size() || text_[pos_ + 1] != '\n'))) {
                        ++line_;
                    }
                    field += c;
                    ++pos_;
                }
            }
            const std::size_t start = pos_;
            while (pos_ < text_.size() && text_[pos_] != delimiter_ && !AtLineEnd(pos_)) {
                blank = blank && IsBlank(text_[pos_]);
                ++pos_;
            }
            // Appends, since a quoted part may already be there: "ab"c becomes abc.
            field.append(text_.substr(start, pos_ - start));
            if (pos_ < text_.size() && text_[pos_] == delimiter_) {
                // A tab is a blank too: a line of tabs in a tab-separated file is a blank line.
                blank = blank && delimiter_ == '\t';
                ++pos_;
                // Starts another field even at the end of the text, so "a," yields two fields, the
                // second empty.
                continue;
            }
            break;
        }
        SkipLineEnd();
        // Cuts off fields left over from a longer earlier record.
        record.Fields.resize(count);
        // A line of ",," is not blank and comes back as three empty fields.
        if (!blank) {
            return true;
        }
    }
    record.Fields.clear();
    return false;
}
