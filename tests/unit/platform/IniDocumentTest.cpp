#include "platform/IniDocument.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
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
    {"bytes a case apart that are no letters", "[a@[]\r\nk=v\r\n", "A`{", "k", false},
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

// A place whose line was longer than 2,047 characters used to read back cut, and the next save
// wrote the cut line over the whole one: values read whole, in either encoding.
TEST(IniDocumentEncoding, LongValuesReadBackWhole) {
    std::string utf8;
    for (int i = 0; i < 5000; ++i) {
        utf8 += "é";
    }
    const std::string cp1252(5000, '\xE9');
    const IniDocument doc("[S]\nu=" + utf8 + "\nc=" + cp1252 + "\n");
    EXPECT_EQ(doc.ReadString("S", "u", ""), utf8);
    EXPECT_EQ(doc.ReadString("S", "c", ""), utf8);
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

// What a float write stores reads back, to 15 digits, up to the edges of the double range (the
// largest double was once written as a text that read back as 0); what no reader takes back as
// a number is refused before anything is stored.
TEST(IniDocumentFloats, WhatIsWrittenReadsBack) {
    using Limits = std::numeric_limits<double>;
    for (const char separator : {'.', ','}) {
        IniDocument doc;
        for (const double value : {Limits::max(), -Limits::max(), 1e308, -1e308, Limits::min(),
                                   Limits::denorm_min(), -Limits::denorm_min(), 1e-310, 0.0}) {
            doc.WriteFloat("S", "v", value, separator);
            const IniDocument reread(doc.Bytes());
            const long double back = reread.ReadFloat("S", "v", -1, separator);
            EXPECT_NEAR(static_cast<double>(back), value, std::fabs(value) * 5e-15)
                << reread.ReadString("S", "v", "");
        }
        const std::string before = doc.Bytes();
        for (const double value : {Limits::infinity(), -Limits::infinity(), Limits::quiet_NaN()}) {
            EXPECT_THROW(doc.WriteFloat("S", "v", value, separator), std::invalid_argument);
            EXPECT_THROW(doc.WriteFloat("S", "new", value, separator), std::invalid_argument);
        }
        EXPECT_EQ(doc.Bytes(), before);
    }
}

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

}  // namespace

namespace {
// Numbered keys taken in file order, each key line next to the one before, as ReadText and
// WriteString take them one by one: names with blanks around them, a hidden copy, a CP1252
// line, a name spelt otherwise ("Item05" is not key 5) and a value with a CR inside.
const std::string kNumberedFile =
    "[M]\r\nItem1=a\r\n Item2 =b\r\nItem3=c\r\nitem1=hidden\r\nItem4=\xE9\r\nItem05=x\r\n"
    "Item5=e\rf\r\nItem6=g\r\n";

TEST(IniDocumentNumbered, ReadInFileOrderAsKeyByKey) {
    const IniDocument document(kNumberedFile);
    const IniDocument::NumberedKeys keys{"Item", 1};
    for (const std::size_t first : {0u, 1u, 2u, 4u}) {
        std::vector<std::string> expected;
        std::string buffer;
        for (std::size_t k = first;; ++k) {
            const auto value = document.ReadText("M", keys.Name(k), buffer);
            if (!value) {
                break;
            }
            expected.emplace_back(*value);
        }
        std::vector<std::string> read;
        document.ReadNumbered("M", keys, first, [&read](std::string_view value) {
            read.emplace_back(value);
            return true;
        });
        EXPECT_EQ(read, expected) << first;
    }
    std::vector<std::string> upToB;
    document.ReadNumbered("M", keys, 1, [&upToB](std::string_view value) {
        upToB.emplace_back(value);
        return value != "b";
    });
    EXPECT_EQ(upToB, (std::vector<std::string>{"a", "b"}));
    // " Item1" is the name "Item1", which the next line's blank and "Item10" do not make.
    const IniDocument blanks("[M]\r\nA=1\r\n Item10 =b\r\n");
    EXPECT_EQ(blanks.ReadString("M", "A", ""), "1");
    std::vector<std::string> blankPrefix;
    blanks.ReadNumbered("M", {" Item", 1}, 1, [&blankPrefix](std::string_view value) {
        blankPrefix.emplace_back(value);
        return true;
    });
    EXPECT_EQ(blankPrefix, std::vector<std::string>{});
}

// The values the file holds: only the hidden copy goes, and the line whose name has blanks
// around it takes the plain form, as key-by-key writes give.
TEST(IniDocumentNumbered, WritingTheHeldValuesIsWritingKeyByKey) {
    const IniDocument::NumberedKeys keys{"Item", 1};
    const std::vector<std::string> values = {"a", "b", "c", "\xC3\xA9", "e\rf", "g"};
    IniDocument document(kNumberedFile);
    document.WriteNumbered("M", keys, 1, values.size(),
                           [&values](std::size_t i) -> std::string_view { return values[i]; });
    IniDocument keyByKey(kNumberedFile);
    for (std::size_t i = 0; i < values.size(); ++i) {
        keyByKey.WriteString("M", keys.Name(i + 1), values[i]);
    }
    EXPECT_EQ(document.Bytes(), keyByKey.Bytes());
    EXPECT_EQ(document.Bytes(),
              "[M]\r\nItem1=a\r\nItem2=b\r\nItem3=c\r\nItem4=\xE9\r\n"
              "Item05=x\r\nItem5=e f\r\nItem6=g\r\n");
}
}  // namespace
