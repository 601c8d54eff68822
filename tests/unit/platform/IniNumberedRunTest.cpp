/*
 * Fills two documents from the same starting bytes, one through WriteNumberedRun and its twin
 * through WriteNumbered, and expects them to agree in bytes, names and reads, both right after
 * writing and again after the same edits. A table supplies the starting file, the numbers and the
 * edits. A second test changes a value after the call, which shows that the run's callback is
 * asked later, so what it reads must live as long as the document is used.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/IniDocument.h"

namespace {

using namespace std::string_literals;

// Numbers take at least two digits: 1 gives ListItem01, and the run of four from 98 ends at
// ListItem101.
constexpr IniDocument::NumberedKeys kItems{"ListItem", 2};

// A run of keys must be indistinguishable from the keys written one by one: the same bytes,
// the same reads, and the same outcome of every later edit, whatever the file held before.
struct RunRow {
    const char* name;
    std::string before;
    std::size_t first;
    std::size_t count;
    // Edits made after the run is written, to both documents.
    std::function<void(IniDocument&)> after;
};

std::string Value(std::size_t i) {
    return "Place " + std::to_string(i) + "; 40 42 45.9936 N; 74 0 21.5 W";
}

// The callback is given the place in the run, counted from 0, not the key's number: a run from 98
// puts Value(0) in ListItem98.
const std::vector<RunRow> kRuns = {
    {"a new file", "", 1, 12, [](IniDocument&) {}},
    {"after the keys held, before the next section",
     "[M]\nListItem01=old\nX1=3\n\n; next\n[N]\na=1\n", 1, 4, [](IniDocument&) {}},
    {"keys added after the run stay after it", "[M]\r\nListItem01=a\r\n", 1, 3,
     [](IniDocument& d) {
         d.WriteString("M", "Control01", "c");
         // The run ends at ListItem03, so this delete finds no key.
         d.DeleteKey("M", "ListItem04");
     }},
    {"a held key beyond a hole", "[M]\nlistitem03=x\nListItem5=not the fifth\n", 1, 6,
     [](IniDocument&) {}},
    {"a write into the run", "[M]\nA=1\n", 1, 5,
     [](IniDocument& d) {
         d.WriteString("M", "Control01", "c");
         // Another case and outer blanks: the name must reach ListItem03, or miss it, alike in
         // both documents.
         d.WriteString("M", " LISTITEM03 ", "changed");
     }},
    {"a delete from the run", "[M]\nA=1\n", 1, 5,
     [](IniDocument& d) {
         d.DeleteKey("m", "ListItem05");
         d.DeleteKey("m", "ListItem02");
     }},
    {"a second run over the first", "[M]\nA=1\n", 1, 5,
     [](IniDocument& d) {
         // Keys 1 to 5 are overwritten and 6 and 7 are new; ListItem01 now says "Place 100".
         d.WriteNumbered("M", kItems, 1, 7, [](std::size_t i) { return Value(i + 100); });
     }},
    {"a CP1252 file takes a character it lacks", "[M]\n\xB0=1\n", 1, 2,
     [](IniDocument& d) { d.WriteString("M", "ListItem02", "\xE2\x82\xAC and \xE2\x86\x92"); }},
    {"a numbered run of three digits", "[M]\nListItem99=x\n", 98, 4, [](IniDocument&) {}},
    {"a later section of the same name is never written", "[M]\nA=1\n[m]\nListItem02=2\n", 1, 3,
     [](IniDocument&) {}},
};

void ExpectSame(const IniDocument& run, const IniDocument& lines, const char* name) {
    EXPECT_EQ(run.Bytes(), lines.Bytes()) << name;
    EXPECT_EQ(run.SectionNames(), lines.SectionNames()) << name;
    EXPECT_EQ(run.KeyNames("M"), lines.KeyNames("M")) << name;
    EXPECT_EQ(run.KeyCount("M"), lines.KeyCount("M")) << name;
    EXPECT_EQ(run.SectionExists("M"), lines.SectionExists("M")) << name;
    // Goes past ListItem101, the highest key in the table, so a key too many would show as well.
    for (std::size_t k = 0; k < 110; ++k) {
        const std::string key = kItems.Name(k);
        EXPECT_EQ(run.ReadString("M", key, "none"), lines.ReadString("M", key, "none"))
            << name << " " << key;
        EXPECT_EQ(run.ValueExists("m", key), lines.ValueExists("m", key)) << name << " " << key;
    }
}

TEST(IniNumberedRun, IsTheSameAsTheKeysWrittenOneByOne) {
    for (const RunRow& row : kRuns) {
        // Declared before the documents and so destroyed after them, since the run's callback
        // refers to it.
        std::vector<std::string> values;
        for (std::size_t i = 0; i < row.count; ++i) {
            values.push_back(Value(i));
        }
        IniDocument run(row.before);
        IniDocument lines(row.before);
        run.WriteNumberedRun("M", kItems, row.first, row.count,
                             [&values](std::size_t i) -> std::string_view { return values[i]; });
        lines.WriteNumbered("M", kItems, row.first, row.count,
                            [&values](std::size_t i) -> std::string_view { return values[i]; });
        ExpectSame(run, lines, row.name);
        row.after(run);
        row.after(lines);
        ExpectSame(run, lines, row.name);
    }
}

// The run holds no copy: it writes what its values say when the document is written. A value
// with a line break is written as one line, as any value is.
TEST(IniNumberedRun, TakesItsValuesWhenWritten) {
    std::vector<std::string> values = {"a", "b"};
    IniDocument document("[M]\r\n");
    document.WriteNumberedRun("M", kItems, 1, 2,
                              [&values](std::size_t i) -> std::string_view { return values[i]; });
    values[1] = "two\r\nlines";
    // CR and LF each turn into one blank, hence two between the words.
    EXPECT_EQ(document.Bytes(), "[M]\r\nListItem01=a\r\nListItem02=two  lines\r\n");
    EXPECT_EQ(document.ReadString("M", "ListItem02", ""), "two  lines");
    // A "=" in the prefix is refused: the line "List=01=x" would read back as key "List".
    EXPECT_THROW(document.WriteNumberedRun("M", IniDocument::NumberedKeys{"List=", 2}, 1, 1,
                                           [](std::size_t) { return std::string_view("x"); }),
                 std::invalid_argument);
}
}  // namespace
