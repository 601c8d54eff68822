#include "platform/IniDocument.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/TestData.h"

namespace {

using namespace std::string_literals;

// CP1252 bytes of the texts used below.
const std::string kKoelnUpperCp1252 = "K\xD6LN.BMP";
const std::string kDegreeCp1252 = "\xB0";

struct EditRow {
    const char* name;
    std::string before;
    std::function<void(IniDocument&)> edit;
    std::string after;
};

// Every byte that an edit does not concern stays, including line ends of either kind.
const std::vector<EditRow> kEdits = {
    {"new file gets CR LF", "", [](IniDocument& d) { d.WriteString("S", "K", "V"); },
     "[S]\r\nK=V\r\n"},
    {"LF file stays LF", "[A]\nx=1\n", [](IniDocument& d) { d.WriteString("A", "y", "2"); },
     "[A]\nx=1\ny=2\n"},
    {"replace keeps the key's spelling, drops its spacing", "; c\r\n[A]\r\n  X = 1 \r\nz=3\r\n",
     [](IniDocument& d) { d.WriteInteger("a", "x", 5); }, "; c\r\n[A]\r\nX=5\r\nz=3\r\n"},
    {"new key after the section's last key", "[A]\r\nx=1\r\n\r\n; about B\r\n[B]\r\ny=2\r\n",
     [](IniDocument& d) { d.WriteString("a", "k", "v"); },
     "[A]\r\nx=1\r\nk=v\r\n\r\n; about B\r\n[B]\r\ny=2\r\n"},
    {"bare header gets the key right under it", "[A]\r\n; note\r\n",
     [](IniDocument& d) { d.WriteString("A", "x", "1"); }, "[A]\r\nx=1\r\n; note\r\n"},
    {"no final line end: new section", "[A]\r\nx=1",
     [](IniDocument& d) { d.WriteString("B", "y", "2"); }, "[A]\r\nx=1\r\n[B]\r\ny=2\r\n"},
    {"no final line end: new key", "[A]\r\nx=1",
     [](IniDocument& d) { d.WriteString("A", "y", "2"); }, "[A]\r\nx=1\r\ny=2\r\n"},
    {"delete only in its own section", "[A]\r\nx=1\r\ny=2\r\n[B]\r\nx=3\r\n",
     [](IniDocument& d) { d.DeleteKey("a", "X"); }, "[A]\r\ny=2\r\n[B]\r\nx=3\r\n"},
    {"delete of a missing key or section", "[A]\r\nx=1\r\n",
     [](IniDocument& d) {
         d.DeleteKey("A", "nope");
         d.DeleteKey("Nope", "x");
     },
     "[A]\r\nx=1\r\n"},
    {"delete then write again", "[A]\r\nx=1\r\n; end\r\n",
     [](IniDocument& d) {
         d.DeleteKey("A", "x");
         d.WriteString("A", "x", "2");
     },
     "[A]\r\nx=2\r\n; end\r\n"},
    {"a delete removes every copy of a key", "[A]\r\nx=1\r\n; c\r\nX=2\r\nx=3\r\ny=4\r\n",
     [](IniDocument& d) { d.DeleteKey("A", "x"); }, "[A]\r\n; c\r\ny=4\r\n"},
    {"a write replaces the first copy and removes the others",
     "[A]\r\nx=1\r\n; c\r\nX=2\r\nx=3\r\n", [](IniDocument& d) { d.WriteString("A", "x", "4"); },
     "[A]\r\nx=4\r\n; c\r\n"},
    {"float with the given separator", "",
     [](IniDocument& d) { d.WriteFloat("S", "Latitude1", -2.5e-5, ','); },
     "[S]\r\nLatitude1=-2,5E-5\r\n"},
    {"line breaks in a value become blanks", "[A]\r\n",
     [](IniDocument& d) { d.WriteString("A", "v", "a\r\n[B]\nb=c"); }, "[A]\r\nv=a  [B] b=c\r\n"},
    {"line breaks in a section name become blanks", "",
     [](IniDocument& d) { d.WriteString("map\r\n[x].bmp", "k", "v"); },
     "[map  [x].bmp]\r\nk=v\r\n"},
};

void CheckEdits(const std::vector<EditRow>& rows) {
    for (const EditRow& row : rows) {
        IniDocument doc(row.before);
        EXPECT_EQ(doc.Bytes(), row.before) << row.name << ": parse and write back";
        row.edit(doc);
        EXPECT_EQ(doc.Bytes(), row.after) << row.name;
        EXPECT_EQ(IniDocument(row.after).Bytes(), row.after) << row.name << ": read back";
    }
}

TEST(IniDocumentEdits, KeepEveryOtherByte) {
    CheckEdits(kEdits);
}

struct NameRow {
    const char* name;
    std::string fileBytes;  // a header and one key
    std::string section;    // asked for in UTF-8
    std::string key;
    bool found;
};

// Names match without regard to case for ASCII and CP1252's letters, in either encoding and
// across them; every other character matches exactly.
const NameRow kNames[] = {
    {"CP1252 capital umlaut, UTF-8 small", "[" + kKoelnUpperCp1252 + "]\r\nk=v\r\n", "köln.bmp",
     "K", true},
    {"UTF-8 capital umlaut, UTF-8 small", "[KÖLN.BMP]\r\nk=v\r\n", "köln.bmp", "k", true},
    {"CP1252 small, UTF-8 capital", "[k\xF6ln.bmp]\r\nk=v\r\n", "KÖLN.BMP", "k", true},
    {"S caron, OE, Z caron, Y diaeresis", "[\x8A\x8C\x8E\x9F]\r\nk=v\r\n", "šœžÿ", "k", true},
    {"accented key name", "[S]\r\n\xC9TAT=v\r\n", "s", "état", true},
    {"multiplication sign is no letter", "[a\xD7]\r\nk=v\r\n", "a÷", "k", false},
    {"sharp s has no capital here", "[STRASSE]\r\nk=v\r\n", "straße", "k", false},
    {"Greek is matched exactly", "[ΣΑ]\r\nk=v\r\n", "σα", "k", false},
    {"Greek spelt the same", "[ΣΑ]\r\nk=v\r\n", "ΣΑ", "k", true},
    {"Polish capital beyond CP1252", "[ŁÓDŹ]\r\nk=v\r\n", "łódź", "k", false},
    {"blanks and NUL around a key", "[S]\r\n \tkey\0 =v\r\n"s, "S", "KEY", true},
    {"a CP1252 byte is not the UTF-8 text of another", "[\xE4]\r\nk=v\r\n", "Ã¤", "k", false},
};

TEST(IniDocumentNames, MatchAcrossEncodings) {
    for (const NameRow& row : kNames) {
        const IniDocument doc(row.fileBytes);
        EXPECT_EQ(doc.ValueExists(row.section, row.key), row.found) << row.name;
        EXPECT_EQ(doc.SectionExists(row.section), row.found) << row.name;
    }
}

TEST(IniDocumentEncoding, EachLineIsDecodedOnItsOwn) {
    const IniDocument doc("[S]\r\ncp=48" + kDegreeCp1252 +
                          "10\r\nutf=48°10\r\nmixed=\xC3\xA9\xE9\r\n");
    EXPECT_EQ(doc.ReadString("S", "cp", ""), "48°10");
    EXPECT_EQ(doc.ReadString("S", "utf", ""), "48°10");
    // Not valid UTF-8 as a whole, so every byte is CP1252.
    EXPECT_EQ(doc.ReadString("S", "mixed", ""), "Ã©é");
}

TEST(IniDocumentEncoding, LongValuesAreCutAtCharactersNotBytes) {
    std::string many;
    for (int i = 0; i < 3000; ++i) {
        many += "é";
    }
    const IniDocument doc("[S]\nk=" + many + "\n");
    std::string expected;
    for (std::size_t i = 0; i < IniDocument::MaxValueLength; ++i) {
        expected += "é";
    }
    EXPECT_EQ(doc.ReadString("S", "k", ""), expected);
}

const std::vector<EditRow> kEncodingEdits = {
    {"a new file is UTF-8", "", [](IniDocument& d) { d.WriteString("Łódź.bmp", "Sname1", "Köln"); },
     "[Łódź.bmp]\r\nSname1=Köln\r\n"},
    {"a UTF-8 file takes UTF-8", "[S]\r\nk=é\r\n",
     [](IniDocument& d) { d.WriteString("S", "n", "°"); }, "[S]\r\nk=é\r\nn=°\r\n"},
    {"a CP1252 file takes CP1252", "[S]\r\nk=\xE9\r\n",
     [](IniDocument& d) { d.WriteString("S", "n", "Köln 48°"); },
     "[S]\r\nk=\xE9\r\nn=K\xF6ln 48\xB0\r\n"},
    {"the same characters keep a line's bytes", "[S]\r\nk=\xE9\r\nu=é\r\n",
     [](IniDocument& d) {
         d.WriteString("S", "k", "é");
         d.WriteString("S", "u", "é");
     },
     "[S]\r\nk=\xE9\r\nu=é\r\n"},
    {"a changed UTF-8 line of a CP1252 file is written in CP1252", "[S]\r\nk=\xE9\r\nu=é\r\n",
     [](IniDocument& d) { d.WriteString("S", "u", "ö"); }, "[S]\r\nk=\xE9\r\nu=\xF6\r\n"},
    {"a character CP1252 lacks turns the whole file into UTF-8",
     "; \xB0\r\n[S]\r\nk=\xE9\r\nu=é\r\n", [](IniDocument& d) { d.WriteString("S", "n", "Łódź"); },
     "; °\r\n[S]\r\nk=é\r\nu=é\r\nn=Łódź\r\n"},
    {"so does a new section of such a name", "[S]\nk=\xE9\n",
     [](IniDocument& d) { d.WriteString("Łódź.bmp", "k", "v"); }, "[S]\nk=é\n[Łódź.bmp]\nk=v\n"},
    {"no upgrade once that text is gone again", "[S]\r\nk=\xE9\r\n",
     [](IniDocument& d) {
         d.WriteString("S", "n", "Łódź");
         d.DeleteKey("S", "n");
     },
     "[S]\r\nk=\xE9\r\n"},
    {"the byte order mark stays and belongs to no line", "\xEF\xBB\xBF[S]\r\nk=1\r\n",
     [](IniDocument& d) { d.WriteString("s", "K", "2"); }, "\xEF\xBB\xBF[S]\r\nk=2\r\n"},
    {"a CP1252 file with a byte order mark keeps it through the upgrade",
     "\xEF\xBB\xBF[S]\r\nk=\xE9\r\n", [](IniDocument& d) { d.WriteString("S", "n", "Ł"); },
     "\xEF\xBB\xBF[S]\r\nk=é\r\nn=Ł\r\n"},
    {"CP1252 bytes that would read as UTF-8 are written as UTF-8", "[S]\r\nk=\xE9\r\n",
     [](IniDocument& d) { d.WriteString("S", "n", "Ã©"); }, "[S]\r\nk=\xE9\r\nn=Ã©\r\n"},
    {"a replaced CP1252 key keeps its spelling", "[S]\r\n\xC9tat=1\r\n",
     [](IniDocument& d) { d.WriteString("S", "ÉTAT", "2"); }, "[S]\r\n\xC9tat=2\r\n"},
};

TEST(IniDocumentEncoding, EditsUseTheFilesEncoding) {
    CheckEdits(kEncodingEdits);
}

// Fuzzing found that a key present twice let a hidden value surface after the first copy was
// written or deleted; each file holds "ListItem01=" and then a hidden "ListItem01" spelt another
// way.
TEST(IniDocumentRepeatedKeys, NoHiddenCopySurvivesAWriteOrDelete) {
    for (const char* file : {"settings/repeated-key.ini", "settings/repeated-key-blanks.ini",
                             "settings/repeated-key-nul.ini"}) {
        const std::string bytes = TestData(file);
        IniDocument deleted(bytes);
        EXPECT_EQ(deleted.ReadString("USA.bmp", "ListItem01", "?"), "") << file;
        EXPECT_TRUE(deleted.DeleteKey("USA.bmp", "ListItem01")) << file;
        EXPECT_FALSE(deleted.ValueExists("USA.bmp", "ListItem01")) << file;
        EXPECT_FALSE(deleted.DeleteKey("USA.bmp", "ListItem01")) << file;  // no copy was left
        EXPECT_EQ(deleted.Bytes(), "[USA.bmp]\r\nSname1=Cape Alava, WA\r\n") << file;

        IniDocument written(bytes);
        written.WriteString("USA.bmp", "listitem01", "Shown; 3; 4");
        EXPECT_EQ(written.Bytes(),
                  "[USA.bmp]\r\nSname1=Cape Alava, WA\r\nListItem01=Shown; 3; 4\r\n")
            << file;
        written.DeleteKey("USA.bmp", "ListItem01");
        EXPECT_FALSE(IniDocument(written.Bytes()).ValueExists("USA.bmp", "ListItem01")) << file;
    }
}

// The bound a reader reserves by: never below the keys it can read, whatever the edits.
TEST(IniDocumentRepeatedKeys, KeyCountBoundsTheReadableKeys) {
    IniDocument doc("[Bare]\r\n[USA.bmp]\r\nA=1\r\n; note=x\r\na=2\r\nB=3\r\n[usa.BMP]\r\nC=4\r\n");
    EXPECT_EQ(doc.KeyCount("Missing"), 0u);
    EXPECT_EQ(doc.KeyCount("Bare"), 0u);
    EXPECT_EQ(doc.KeyCount("usa.bmp"), 3u);  // A, its hidden copy, B; not the later section's C
    doc.WriteString("USA.bmp", "A", "5");    // removes the copy
    doc.WriteString("USA.bmp", "D", "6");
    EXPECT_EQ(doc.KeyCount("USA.bmp"), 3u);
    EXPECT_TRUE(doc.DeleteKey("USA.bmp", "B"));
    EXPECT_EQ(doc.KeyCount("USA.bmp"), 2u);
    doc.WriteString("New", "K", "v");
    EXPECT_EQ(doc.KeyCount("new"), 1u);
}

// Fuzzing found that a write after a last line ending in CR without LF lost that CR: the line
// end added before the new line must keep it part of the value.
TEST(IniDocumentLineEnds, WriteAfterLastLineWithoutLineEndKeepsItsValue) {
    const std::string bytes = TestData("settings/last-line-cr-no-lf.ini");
    IniDocument doc(bytes);
    EXPECT_EQ(doc.ReadString("A", "x", ""), "1\r");
    doc.WriteString("A", "y", "2");
    doc.WriteString("B", "z", "3");
    const IniDocument again(doc.Bytes());
    EXPECT_EQ(again.ReadString("A", "x", ""), "1\r");
    EXPECT_EQ(again.ReadString("A", "y", ""), "2");
    EXPECT_EQ(again.ReadString("B", "z", ""), "3");
    EXPECT_EQ(doc.Bytes().substr(0, bytes.size()), bytes);  // the old bytes come first, whole
}

// Many copies of one key, and many deletions: each stays linear (a quadratic path would take
// minutes here rather than milliseconds).
TEST(IniDocumentRepeatedKeys, ThousandsOfCopiesAndDeletionsStayCheap) {
    constexpr int kCopies = 50000;
    std::string bytes = "[S]\n";
    for (int i = 0; i < kCopies; ++i) {
        bytes += "k=" + std::to_string(i) + "\nListItem" + std::to_string(i) + "=x\n";
    }
    IniDocument doc(bytes);
    EXPECT_EQ(doc.ReadString("S", "K", ""), "0");
    for (int i = 0; i < kCopies; ++i) {
        doc.DeleteKey("S", "ListItem" + std::to_string(i));
    }
    doc.WriteString("S", "k", "last");
    EXPECT_EQ(doc.Bytes(), "[S]\nk=last\n");
}

// Numbered keys: the bulk write against the same writes made one by one.

TEST(IniDocumentNumbered, NamesPadTheNumberWithZeros) {
    const struct {
        IniDocument::NumberedKeys keys;
        std::size_t number;
        const char* name;
    } rows[] = {
        {{"ListItem", 2}, 5, "ListItem05"},
        {{"ListItem", 2}, 123, "ListItem123"},
        {{"K", 1}, 0, "K0"},
        {{"K", 0}, 7, "K7"},
        {{"", 3}, 1234, "1234"},
        {{"P", 4}, 42, "P0042"},
        {{"Item ", 3}, 1000, "Item 1000"},
        {{"x", 1}, 18446744073709551615u, "x18446744073709551615"},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(row.keys.Name(row.number), row.name);
    }
}

enum class Outcome { Changes, Unchanged, Throws };

struct NumberedRow {
    std::string name;
    std::string file;
    std::string prefix;
    unsigned minDigits = 2;
    std::size_t first = 1;
    std::vector<std::string> values;
    Outcome outcome = Outcome::Unchanged;
    std::string section = "USA.bmp";
    // Applied to both documents before the writes, to leave the document's lookup state (the
    // section and key line found last) somewhere else.
    std::function<void(IniDocument&)> before = {};
};

// The values a list save writes, one for each number.
std::vector<std::string> ListValues(std::size_t first, std::size_t count) {
    std::vector<std::string> values;
    for (std::size_t n = first; n < first + count; ++n) {
        values.push_back("Shown; " + std::to_string(n) + "; " + std::to_string(n * 37 % 1000));
    }
    return values;
}

// "name=value" lines for the numbered keys, each with `end`.
std::string NumberedLines(const std::string& prefix, unsigned minDigits, std::size_t first,
                          const std::vector<std::string>& values, const std::string& end = "\r\n") {
    const IniDocument::NumberedKeys keys{prefix, minDigits};
    std::string lines;
    for (std::size_t i = 0; i < values.size(); ++i) {
        lines += keys.Name(first + i) + "=" + values[i] + end;
    }
    return lines;
}

// The list section of a save with the given lines, between two others.
std::string MapFile(const std::string& lines) {
    return "[Europe.bmp]\r\nListItem01=other map\r\n[USA.bmp]\r\nSname1=Cape Alava, WA\r\n" +
           lines + "\r\n; next map\r\n[World.bmp]\r\nListItem01=x\r\n";
}

// The text a value reads back as: line breaks and NUL stored as blanks.
std::string StoredText(const std::string& value) {
    std::string text = value.substr(0, IniDocument::MaxValueLength);
    for (char& c : text) {
        if (c == '\r' || c == '\n' || c == '\0') {
            c = ' ';
        }
    }
    return text;
}

class IniDocumentNumberedWrite : public ::testing::Test {
  protected:
    static void OneByOne(IniDocument& doc, const NumberedRow& row) {
        const IniDocument::NumberedKeys keys{row.prefix, row.minDigits};
        for (std::size_t i = 0; i < row.values.size(); ++i) {
            doc.WriteString(row.section, keys.Name(row.first + i), row.values[i]);
        }
    }
    static void Bulk(IniDocument& doc, const NumberedRow& row) {
        std::size_t next = 0;
        doc.WriteNumbered(row.section, {row.prefix, row.minDigits}, row.first, row.values.size(),
                          [&](std::size_t i) -> std::string_view {
                              EXPECT_EQ(i, next++) << "each value once, in order";
                              return row.values[i];
                          });
        EXPECT_EQ(next, row.values.size());
    }

    // Both ways on the same input give the same bytes and reads, and so do a second pass of the
    // same writes (which must change nothing) and an edit after them.
    static void Check(const NumberedRow& row) {
        SCOPED_TRACE(row.name);
        const IniDocument::NumberedKeys keys{row.prefix, row.minDigits};
        IniDocument single(row.file);
        IniDocument bulk(row.file);
        if (row.before) {
            row.before(single);
            row.before(bulk);
        }
        const std::string start = single.Bytes();
        bool singleThrew = false;
        bool bulkThrew = false;
        try {
            OneByOne(single, row);
        } catch (const std::invalid_argument&) {
            singleThrew = true;
        }
        try {
            Bulk(bulk, row);
        } catch (const std::invalid_argument&) {
            bulkThrew = true;
        }
        ASSERT_EQ(bulkThrew, singleThrew);
        const std::string written = single.Bytes();
        ASSERT_EQ(bulk.Bytes(), written);
        // The row holds what its name says: a save that changes nothing, one that does, a refusal.
        EXPECT_EQ(singleThrew, row.outcome == Outcome::Throws);
        EXPECT_EQ(written == start, row.outcome != Outcome::Changes);
        if (singleThrew) {
            return;
        }
        const IniDocument reread(written);
        for (std::size_t i = 0; i < row.values.size(); ++i) {
            const std::string key = keys.Name(row.first + i);
            EXPECT_EQ(bulk.ReadString(row.section, key, "?"),
                      single.ReadString(row.section, key, "!"))
                << key;
            EXPECT_EQ(reread.ReadString(row.section, key, "?"), StoredText(row.values[i])) << key;
        }

        Bulk(bulk, row);
        OneByOne(single, row);
        EXPECT_EQ(bulk.Bytes(), written) << "the same writes again";
        EXPECT_EQ(single.Bytes(), written) << "the same writes again";

        if (row.values.empty()) {
            return;  // a refused name refuses the edits below too
        }
        for (IniDocument* doc : {&single, &bulk}) {
            doc->DeleteKey(row.section, keys.Name(row.first));
            doc->WriteString(row.section, keys.Name(row.first + row.values.size()), "after");
            doc->WriteString(row.section, keys.Name(row.first + row.values.size() / 2), "middle");
        }
        EXPECT_EQ(bulk.Bytes(), single.Bytes()) << "edits after the writes";
    }
};

std::vector<std::string> With(std::vector<std::string> values, std::size_t index,
                              const std::string& value) {
    values[index] = value;
    return values;
}

// A value of `length` bytes, different for each length.
std::string ValueOfLength(std::size_t length) {
    std::string value;
    for (std::size_t i = 0; i < length; ++i) {
        value.push_back(static_cast<char>('A' + (i * 7 + length) % 26));
    }
    return value;
}

// The value lengths around the 16-byte steps of the compare.
const std::size_t kValueLengths[] = {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11,   12,
                                     13, 14, 15, 16, 17, 31, 32, 33, 47, 48, 49, 2000, 2101};

std::vector<std::string> ValuesOfEveryLength() {
    std::vector<std::string> values;
    for (const std::size_t length : kValueLengths) {
        values.push_back(ValueOfLength(length));
    }
    return values;
}

// Each value with `edit` applied at byte `at` (counted from the end when negative), where the
// value has such a byte.
std::vector<std::string> EditedAt(const std::vector<std::string>& values, long at, char edit,
                                  bool replace) {
    std::vector<std::string> edited = values;
    for (std::string& value : edited) {
        const long index = at < 0 ? static_cast<long>(value.size()) + at : at;
        if (index >= 0 && index < static_cast<long>(value.size())) {
            if (replace) {
                value[static_cast<std::size_t>(index)] = edit;
            } else {
                value[static_cast<std::size_t>(index)] ^= edit;
            }
        }
    }
    return edited;
}

std::vector<NumberedRow> NumberedRows() {
    const auto list = ListValues(1, 150);
    const std::string listFile = MapFile(NumberedLines("ListItem", 2, 1, list));
    std::vector<NumberedRow> rows = {
        // Runs in the file's order that change nothing, across every carry of the digits.
        {.name = "150 keys, two digits", .file = listFile, .prefix = "ListItem", .values = list},
        {.name = "1005 keys, one digit, LF",
         .file = "[USA.bmp]\n" + NumberedLines("K", 1, 1, ListValues(1, 1005), "\n"),
         .prefix = "K",
         .minDigits = 1,
         .values = ListValues(1, 1005)},
        {.name = "1005 keys, three digits",
         .file = MapFile(NumberedLines("ListItem", 3, 1, ListValues(1, 1005))),
         .prefix = "ListItem",
         .minDigits = 3,
         .values = ListValues(1, 1005)},
        {.name = "no digits asked for, from 0",
         .file = MapFile(NumberedLines("Item", 0, 0, ListValues(0, 12))),
         .prefix = "Item",
         .minDigits = 0,
         .first = 0,
         .values = ListValues(0, 12)},
        {.name = "from 9",
         .file = MapFile(NumberedLines("ListItem", 1, 9, ListValues(9, 5))),
         .prefix = "ListItem",
         .minDigits = 1,
         .first = 9,
         .values = ListValues(9, 5)},
        {.name = "from 99",
         .file = MapFile(NumberedLines("ListItem", 2, 99, ListValues(99, 5))),
         .prefix = "ListItem",
         .first = 99,
         .values = ListValues(99, 5)},
        {.name = "from 998, three digits",
         .file = MapFile(NumberedLines("ListItem", 3, 998, ListValues(998, 5))),
         .prefix = "ListItem",
         .minDigits = 3,
         .first = 998,
         .values = ListValues(998, 5)},
        {.name = "seven digits growing to eight",
         .file = MapFile(NumberedLines("ListItem", 7, 9999995, ListValues(9999995, 10))),
         .prefix = "ListItem",
         .minDigits = 7,
         .first = 9999995,
         .values = ListValues(9999995, 10)},
        {.name = "nine digits",
         .file = MapFile(NumberedLines("ListItem", 9, 95, ListValues(95, 10))),
         .prefix = "ListItem",
         .minDigits = 9,
         .first = 95,
         .values = ListValues(95, 10)},
        {.name = "a section written the same way twice in a row",
         .file = listFile,
         .prefix = "ListItem",
         .values = list,
         .before =
             [list](IniDocument& d) {
                 d.WriteNumbered("USA.bmp", {"ListItem", 2}, 1, list.size(),
                                 [&](std::size_t i) -> std::string_view { return list[i]; });
             }},

        // Changes, and lines the quick compare must not take for the key.
        {.name = "one value changed in the middle",
         .file = listFile,
         .prefix = "ListItem",
         .values = With(list, 74, "Hidden; 75; 775"),
         .outcome = Outcome::Changes},
        {.name = "every value changed",
         .file = listFile,
         .prefix = "ListItem",
         .values = ListValues(2, 150),
         .outcome = Outcome::Changes},
        {.name = "values written one longer and one shorter",
         .file = listFile,
         .prefix = "ListItem",
         .values = With(With(list, 3, list[3] + "0"), 6, list[6].substr(1)),
         .outcome = Outcome::Changes},
        {.name = "a key missing in the middle",
         .file = MapFile(NumberedLines("ListItem", 2, 1, ListValues(1, 4)) +
                         NumberedLines("ListItem", 2, 6, ListValues(6, 20))),
         .prefix = "ListItem",
         .values = ListValues(1, 25),
         .outcome = Outcome::Changes},
        {.name = "more keys than the file holds",
         .file = MapFile(NumberedLines("ListItem", 2, 1, ListValues(1, 8))),
         .prefix = "ListItem",
         .values = ListValues(1, 30),
         .outcome = Outcome::Changes},
        {.name = "later copies of a key, spelt the same and another way",
         .file = MapFile(NumberedLines("ListItem", 2, 1, ListValues(1, 12)) +
                         "ListItem03=" + list[2] + "\r\nLISTITEM07=" + list[6] + "\r\n"),
         .prefix = "ListItem",
         .values = ListValues(1, 12),
         .outcome = Outcome::Changes},
        {.name = "lines in reverse order",
         .file =
             [] {
                 std::string lines;
                 for (std::size_t n = 30; n >= 1; --n) {
                     lines += NumberedLines("ListItem", 2, n, ListValues(n, 1));
                 }
                 return MapFile(lines);
             }(),
         .prefix = "ListItem",
         .values = ListValues(1, 30)},
        {.name = "comments and blank lines between keys",
         .file = MapFile(NumberedLines("ListItem", 2, 1, ListValues(1, 4)) + "; note\r\n\r\n" +
                         NumberedLines("ListItem", 2, 5, ListValues(5, 4)) + "; a=b\r\n" +
                         NumberedLines("ListItem", 2, 9, ListValues(9, 4))),
         .prefix = "ListItem",
         .values = ListValues(1, 12)},
        {.name = "keys spelt in another case",
         .file = MapFile(NumberedLines("ListItem", 2, 1, ListValues(1, 4)) +
                         "listitem05=" + list[4] + "\r\nLISTITEM06=" + list[5] + "\r\n" +
                         NumberedLines("ListItem", 2, 7, ListValues(7, 4))),
         .prefix = "ListItem",
         .values = ListValues(1, 10)},
        {.name = "keys spelt in another case, values changed",
         .file = MapFile(NumberedLines("listitem", 2, 1, ListValues(1, 10))),
         .prefix = "ListItem",
         .values = ListValues(3, 10),
         .outcome = Outcome::Changes},
        {.name = "blanks around a name or the =",
         .file = MapFile(NumberedLines("ListItem", 2, 1, ListValues(1, 4)) +
                         "ListItem05 =" + list[4] + "\r\n ListItem06=" + list[5] +
                         "\r\nListItem07\t= " + list[6] + "\r\nListItem08\0="s + list[7] + "\r\n" +
                         NumberedLines("ListItem", 2, 9, ListValues(9, 4))),
         .prefix = "ListItem",
         .values = ListValues(1, 12),
         .outcome = Outcome::Changes},
        {.name = "a blank before the = of a value starting with =",
         .file = "[USA.bmp]\r\nListItem01=a\r\nListItem02 ==b\r\nListItem03\t==0123456789abcdef\r\n"
                 "ListItem04\0==d\r\nListItem05==e\r\nListItem06 ==0123456789\r\n"s,
         .prefix = "ListItem",
         .values = {"a", "==b", "==0123456789abcdef", "==d", "=e", "==0123456789"},
         .outcome = Outcome::Changes},
        {.name = "fewer or more digits than asked for are other keys",
         .file = MapFile("ListItem1=" + list[0] + "\r\nListItem002=" + list[1] +
                         "\r\nListItem03=" + list[2] + "\r\n"),
         .prefix = "ListItem",
         .values = ListValues(1, 3),
         .outcome = Outcome::Changes},
        {.name = "a CP1252 line holding the same characters",
         .file = MapFile("ListItem01=a\r\nListItem02=K\xF6ln 48\xB0\r\nListItem03=c\r\n"),
         .prefix = "ListItem",
         .values = {"a", "Köln 48°", "c"}},
        {.name = "a CP1252 line changed stays CP1252",
         .file = MapFile("ListItem01=a\r\nListItem02=K\xF6ln\r\nListItem03=c\r\n"),
         .prefix = "ListItem",
         .values = {"a", "Köln 2", "c"},
         .outcome = Outcome::Changes},
        {.name = "a character CP1252 lacks upgrades the file",
         .file = MapFile("ListItem01=a\r\nListItem02=K\xF6ln\r\nListItem03=c\r\n"),
         .prefix = "ListItem",
         .values = {"a", "Köln", "Łódź"},
         .outcome = Outcome::Changes},
        {.name = "a CP1252 name holding the same characters",
         .file = "[Stra\xDF"
                 "e]\r\nSt\xFC"
                 "ck01=1\r\nSt\xFC"
                 "ck02=2\r\nSt\xFC"
                 "ck03=3\r\n",
         .prefix = "Stück",
         .values = {"1", "2", "3"},
         .section = "Straße"},
        {.name = "a CP1252 name with a value whose bytes are those written in UTF-8",
         .file = "[USA.bmp]\r\nList\xE9"
                 "01=\xC3\xA9\r\nList\xE9"
                 "02=0123456789abcdef\xC3\xA9\r\n",
         .prefix = "List\xE9",
         .values = {"é", "0123456789abcdefé"},
         .outcome = Outcome::Changes},
        {.name = "a UTF-8 line in a CP1252 file",
         .file = "[S]\r\nc=\xE9\r\nListItem01=é\r\nListItem02=ö\r\n",
         .prefix = "ListItem",
         .values = {"é", "ü"},
         .outcome = Outcome::Changes,
         .section = "S"},
        {.name = "the keys of a second section of the same name are not its keys",
         .file = "[USA.bmp]\r\n" + NumberedLines("ListItem", 2, 1, ListValues(1, 3)) +
                 "[usa.BMP]\r\n" + NumberedLines("ListItem", 2, 4, ListValues(4, 3)),
         .prefix = "ListItem",
         .values = ListValues(1, 6),
         .outcome = Outcome::Changes},
        {.name = "the same keys in another section",
         .file = "[Europe.bmp]\r\n" + NumberedLines("ListItem", 2, 1, ListValues(1, 5)) +
                 "[USA.bmp]\r\nSname1=x\r\n",
         .prefix = "ListItem",
         .values = ListValues(1, 5),
         .outcome = Outcome::Changes},
        {.name = "a missing section is created",
         .file = "[Europe.bmp]\r\nListItem01=x\r\n",
         .prefix = "ListItem",
         .values = ListValues(1, 70),
         .outcome = Outcome::Changes},
        {.name = "into an empty file",
         .file = "",
         .prefix = "ListItem",
         .values = ListValues(1, 3),
         .outcome = Outcome::Changes},
        {.name = "no keys: nothing is created",
         .file = "[Europe.bmp]\r\nListItem01=x\r\n",
         .prefix = "ListItem",
         .values = {}},
        {.name = "the last line has no line end",
         .file = "[USA.bmp]\r\n" + NumberedLines("ListItem", 2, 1, ListValues(1, 3)) +
                 "ListItem04=" + ListValues(4, 1)[0],
         .prefix = "ListItem",
         .values = ListValues(1, 4)},
        {.name = "the last line has no line end, its value changed",
         .file = "[USA.bmp]\r\n" + NumberedLines("ListItem", 2, 1, ListValues(1, 3)) +
                 "ListItem04=" + ListValues(4, 1)[0],
         .prefix = "ListItem",
         .values = ListValues(2, 5),
         .outcome = Outcome::Changes},
        {.name = "the file ends right after the = of a short name",
         .file = "[USA.bmp]\nK1=a\nK2=",
         .prefix = "K",
         .minDigits = 1,
         .values = {"a", ""}},
        {.name = "the file ends right after the = of a long name",
         .file = "[USA.bmp]\nListItem01=a\nListItem02=",
         .prefix = "ListItem",
         .values = {"a", "", "c"},
         .outcome = Outcome::Changes},
        {.name = "the file ends right after the digits",
         .file = "[USA.bmp]\nListItem01=a\nListItem02",
         .prefix = "ListItem",
         .values = {"a", "b"},
         .outcome = Outcome::Changes},
        {.name = "the file ends in a CR after a value",
         .file = "[USA.bmp]\nListItem01=a\nListItem02=0123456789abcdef\r",
         .prefix = "ListItem",
         .values = {"a", "0123456789abcdef\r"},
         .outcome = Outcome::Changes},

        // Values holding what a line cannot: stored as blanks, so the line changes.
        {.name = "CR, NUL and LF in values and in the lines",
         .file = "[USA.bmp]\r\nListItem01=a\rb\r\nListItem02=a\0b\r\nListItem03=a b\r\n"
                 "ListItem04=0123456789abcdef\rX\r\nListItem05=0123456789abcde\0\r\n"
                 "ListItem06=x\r\r\n"s,
         .prefix = "ListItem",
         .values = {"a\rb", "a\0b"s, "a\nb", "0123456789abcdef\rX", "0123456789abcde\0"s, "x\r"},
         .outcome = Outcome::Changes},
        {.name = "LF written where the line holds a blank",
         .file = "[USA.bmp]\r\nListItem01=a b\r\nListItem02=0123456789abcdef ghi\r\n",
         .prefix = "ListItem",
         .values = {"a\nb", "0123456789abcdef\nghi"}},

        // Names the document refuses: nothing changes, as the first one-by-one write refuses.
        {.name = "a name starting with [",
         .file = listFile,
         .prefix = "[x",
         .values = {"1"},
         .outcome = Outcome::Throws},
        {.name = "a name holding =",
         .file = listFile,
         .prefix = "a=b",
         .values = {"1", "2"},
         .outcome = Outcome::Throws},
        {.name = "a name starting with ; after blanks",
         .file = listFile,
         .prefix = " ;c",
         .values = {"1"},
         .outcome = Outcome::Throws,
         .section = "New"},
        {.name = "a name holding a line break",
         .file = listFile,
         .prefix = "List\nItem",
         .values = {"1"},
         .outcome = Outcome::Throws},
        {.name = "a name holding NUL",
         .file = listFile,
         .prefix = "List\0Item"s,
         .values = ListValues(1, 70),
         .outcome = Outcome::Throws},
        {.name = "a refused name with no keys to write",
         .file = listFile,
         .prefix = "[x",
         .values = {}},
        {.name = "no prefix: the digits alone",
         .file = "[USA.bmp]\r\n01=a\r\n02=b\r\n",
         .prefix = "",
         .values = {"a", "b", "c"},
         .outcome = Outcome::Changes},
        {.name = "a blank prefix",
         .file = "[USA.bmp]\r\n01=a\r\n 02=b\r\n",
         .prefix = " ",
         .values = {"a", "b"},
         .outcome = Outcome::Changes},
        {.name = "a prefix ending in a blank",
         .file = "[USA.bmp]\r\nItem 01=a\r\nItem 02=b\r\n",
         .prefix = "Item ",
         .values = {"a", "c"},
         .outcome = Outcome::Changes},

        // Where the document's lookups last stood before the writes.
        {.name = "after a delete of a key in the list",
         .file = listFile,
         .prefix = "ListItem",
         .values = ListValues(1, 20),
         .outcome = Outcome::Changes,
         .before = [](IniDocument& d) { d.DeleteKey("USA.bmp", "ListItem05"); }},
        {.name = "after a delete of the key before the first",
         .file = listFile,
         .prefix = "ListItem",
         .first = 10,
         .values = ListValues(10, 20),
         .before = [](IniDocument& d) { d.DeleteKey("USA.bmp", "ListItem09"); }},
        {.name = "after a write of the key before the first",
         .file = listFile,
         .prefix = "ListItem",
         .first = 10,
         .values = ListValues(10, 20),
         .before = [](IniDocument& d) { d.WriteString("USA.bmp", "ListItem09", "changed"); }},
        {.name = "after a write changing a key, written back",
         .file = listFile,
         .prefix = "ListItem",
         .values = list,
         .outcome = Outcome::Changes,
         .before = [](IniDocument& d) { d.WriteString("USA.bmp", "ListItem07", "changed"); }},
        {.name = "after a read in another section",
         .file = listFile,
         .prefix = "ListItem",
         .values = ListValues(1, 20),
         .before =
             [](IniDocument& d) { EXPECT_EQ(d.ReadString("World.bmp", "ListItem01", ""), "x"); }},
        {.name = "after a read of the section spelt another way",
         .file = "[USA.bmp]\r\n" + NumberedLines("ListItem", 2, 1, ListValues(1, 3)) +
                 "[usa.bmp]\r\n" + NumberedLines("ListItem", 2, 1, ListValues(1, 3)),
         .prefix = "ListItem",
         .values = ListValues(1, 3),
         .before =
             [](IniDocument& d) {
                 EXPECT_EQ(d.ReadString("usa.bmp", "ListItem01", ""), "Shown; 1; 37");
             }},
        {.name = "a key of another section added right after the last key found",
         .file = "[Europe.bmp]\r\nk=v\r\n[USA.bmp]\r\n" +
                 NumberedLines("ListItem", 2, 1, ListValues(1, 1)),
         .prefix = "ListItem",
         .values = ListValues(1, 2),
         .outcome = Outcome::Changes,
         .before =
             [](IniDocument& d) {
                 d.WriteString("Europe.bmp", "ListItem02", ListValues(2, 1)[0]);
             }},
        {.name = "over keys added by writes, between writes to another section",
         .file = "[Europe.bmp]\r\nk=v\r\n",
         .prefix = "ListItem",
         .values = ListValues(1, 6),
         .outcome = Outcome::Changes,
         .before =
             [](IniDocument& d) {
                 const auto values = ListValues(1, 4);
                 d.WriteString("USA.bmp", "ListItem01", values[0]);
                 d.WriteString("USA.bmp", "ListItem02", values[1]);
                 d.WriteString("Europe.bmp", "ListItem01", "x");
                 d.WriteString("USA.bmp", "ListItem03", values[2]);
                 d.WriteString("USA.bmp", "ListItem04", values[3]);
             }},
    };

    // Prefixes of every length the compare treats apart (shorter than 8 bytes, 8 to 16, longer),
    // written over lines that change nothing, and over lines where one byte of the prefix of one
    // key differs.
    for (const std::string prefix :
         {"K", "ListIte", "ListItem", "PlaceName", "ListItemsOfAMap", "ListItemsOfAMaps",
          "ListItemsOfTheMap", "AVeryLongPrefixOfTwentyFive"}) {
        const auto values = ListValues(1, 25);
        rows.push_back({.name = "prefix " + prefix,
                        .file = MapFile(NumberedLines(prefix, 2, 1, values)),
                        .prefix = prefix,
                        .values = values});
        std::vector<std::size_t> places = {0, 7, 8, prefix.size() - 8, prefix.size() - 1};
        std::sort(places.begin(), places.end());
        places.erase(std::unique(places.begin(), places.end()), places.end());
        for (const std::size_t at : places) {
            if (at >= prefix.size()) {
                continue;
            }
            std::string other = prefix;
            other[at] ^= 0x01;
            rows.push_back(
                {.name = "prefix " + prefix + " with byte " + std::to_string(at) + " different",
                 .file = MapFile(NumberedLines(prefix, 2, 1, ListValues(1, 4)) +
                                 NumberedLines(other, 2, 5, ListValues(5, 1)) +
                                 NumberedLines(prefix, 2, 6, ListValues(6, 20))),
                 .prefix = prefix,
                 .values = values,
                 .outcome = Outcome::Changes});
        }
    }

    // Values of every length around the 16-byte steps: the same, one byte different at either
    // end or at a step, or holding CR or NUL at such a place in the line and in the value.
    const auto values = ValuesOfEveryLength();
    const std::string valuesFile = MapFile(NumberedLines("ListItem", 2, 1, values));
    rows.push_back({.name = "values of every length",
                    .file = valuesFile,
                    .prefix = "ListItem",
                    .values = values});
    for (const long at : {0L, -1L, 15L, 16L, 31L, -16L, -17L}) {
        rows.push_back({.name = "values of every length, byte " + std::to_string(at) + " different",
                        .file = valuesFile,
                        .prefix = "ListItem",
                        .values = EditedAt(values, at, 0x20, false),
                        .outcome = Outcome::Changes});
        for (const char bad : {'\r', '\0'}) {
            const auto held = EditedAt(values, at, bad, true);
            rows.push_back({.name = "values of every length, " +
                                    std::string(bad == '\r' ? "CR" : "NUL") + " at byte " +
                                    std::to_string(at),
                            .file = MapFile(NumberedLines("ListItem", 2, 1, held)),
                            .prefix = "ListItem",
                            .values = held,
                            .outcome = Outcome::Changes});
        }
    }
    return rows;
}

TEST_F(IniDocumentNumberedWrite, SameAsOneByOne) {
    for (const NumberedRow& row : NumberedRows()) {
        Check(row);
    }
}

// The digits are counted up from one key to the next rather than spelt anew: a line whose digits
// are what a wrong count would give (a digit off at any place, one digit more or fewer) must not
// pass for the key, at each carry.
TEST_F(IniDocumentNumberedWrite, CountedDigitsMatchOnlyTheirOwnKey) {
    for (const unsigned minDigits : {1u, 2u, 3u}) {
        for (const std::size_t first : {5u, 95u, 995u, 9995u}) {
            const std::size_t count = 10;
            const auto values = ListValues(first, count);
            const IniDocument::NumberedKeys keys{"ListItem", minDigits};
            for (const std::size_t decoyed : {first + 4, first + 5, first + 6}) {
                const std::string digits = keys.Name(decoyed).substr(8);
                std::vector<std::string> decoys = {digits.substr(1), "0" + digits};
                // A digit off at any place, in the key's digits and in those of the key before
                // (a count that failed to grow by a digit keeps their length).
                for (const std::string& near : {digits, keys.Name(decoyed - 1).substr(8)}) {
                    for (std::size_t at = 0; at < near.size(); ++at) {
                        for (const char c : std::string_view("0123456789:/")) {
                            std::string decoy = near;
                            decoy[at] = c;
                            if (decoy != digits) {
                                decoys.push_back(decoy);
                            }
                        }
                    }
                }
                for (const std::string& decoy : decoys) {
                    const std::size_t i = decoyed - first;
                    const std::string lines =
                        NumberedLines("ListItem", minDigits, first,
                                      {values.begin(), values.begin() + static_cast<long>(i)}) +
                        "ListItem" + decoy + "=" + values[i] + "\r\n" +
                        NumberedLines("ListItem", minDigits, decoyed + 1,
                                      {values.begin() + static_cast<long>(i) + 1, values.end()});
                    Check({.name = keys.Name(decoyed) + " on a line of ListItem" + decoy,
                           .file = MapFile(lines),
                           .prefix = "ListItem",
                           .minDigits = minDigits,
                           .first = first,
                           .values = values,
                           .outcome = Outcome::Changes});
                }
            }
        }
    }
}

}  // namespace
