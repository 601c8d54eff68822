#include "platform/IniFile.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <stdexcept>
#include <string>

#include "support/TempFolder.h"
#include "support/TestData.h"

namespace {

namespace fs = std::filesystem;

// A fresh folder per test holding "Mercator.ini"; restores write permission before removal.
class IniFileTest : public ::testing::Test {
  protected:
    void Put(const std::string& bytes) const { temp_.Write("Mercator.ini", bytes); }
    std::string Get() const { return temp_.Read("Mercator.ini"); }

    TempFolder temp_;
    fs::path folder_ = temp_.Path();
    std::string path_ = temp_.File("Mercator.ini");
};

// A file written by hand: a comment before the first header, odd spacing, an empty value, a
// key in another case, a duplicate section, CP1252 letters in a section name.
const std::string kHandWritten =
    "; settings\r\n"
    "[Other]\r\n"
    "Sname1=foreign\r\n"
    "\r\n"
    "[USA.bmp]\r\n"
    "  SNAME1 = x\r\n"
    "listitem01=Four Corners;   36 59 56 ;  -109  2 42 \r\n"
    "Empty=\r\n"
    "Y1=$1F\r\n"
    "Latitude1=48.5\r\n"
    "[usa.BMP]\r\n"
    "Sname1=second section of the same name is never read\r\n"
    "[\xC4rger.bmp]\r\n"
    "k=umlaut\r\n"
    "[Bare]\r\n"
    "; only a comment\r\n";

TEST_F(IniFileTest, ReadsTextsAsStoredWithNamesInAnyCase) {
    Put(kHandWritten);
    const IniDocument doc = IniFile(path_).Read();
    struct Row {
        const char* section;
        const char* key;
        const char* expected;
    };
    const Row rows[] = {
        {"usa.bmp", "Sname1", " x"},  // the blanks after "=" are part of the value
        {"USA.BMP", "ListItem01", "Four Corners;   36 59 56 ;  -109  2 42 "},
        {"USA.bmp", "Empty", ""},  // empty value: the empty text, not the default
        {"USA.bmp", "Missing", "default"},
        {"Other", "SNAME1", "foreign"},
        {"Nowhere", "Sname1", "default"},
        {"\u00E4RGER.BMP", "K", "umlaut"},  // a CP1252 header, a UTF-8 name
        {"Bare", "; only a comment", "default"},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(doc.ReadString(row.section, row.key, "default"), row.expected)
            << "[" << row.section << "] " << row.key;
    }
    EXPECT_EQ(doc.ReadInteger("USA.bmp", "y1", 0), 31);
    EXPECT_EQ(doc.ReadInteger("USA.bmp", "Empty", 7), 7);
    EXPECT_EQ(doc.ReadInteger("USA.bmp", "Sname1", 7), 0);  // not a number
    EXPECT_EQ(doc.ReadFloat("USA.bmp", "LATITUDE1", 0, '.'), 48.5L);
    EXPECT_EQ(doc.ReadFloat("USA.bmp", "Latitude1", 0, ','), 48.5L);  // either separator reads
    EXPECT_TRUE(doc.SectionExists("usa.bmp"));
    EXPECT_FALSE(doc.SectionExists("Bare"));  // a header and a comment hold no key
    EXPECT_FALSE(doc.SectionExists("Nowhere"));
    EXPECT_FALSE(doc.ValueExists("USA.bmp", "Missing"));
    EXPECT_TRUE(doc.ValueExists("USA.bmp", "empty"));
}

// A place with a long pasted name: its line of more than 2,047 bytes used to read back cut, so
// that the place lost its position and the next save wrote the cut line over the whole one.
TEST_F(IniFileTest, LongValuesReadBackWhole) {
    const std::string bytes = TestData("settings/long-place-line.ini");
    Put(bytes);
    const IniFile ini(path_);
    const std::string line = ini.Read().ReadString("USA.bmp", "ListItem01", "");
    ASSERT_GT(line.size(), 4000u);
    EXPECT_TRUE(line.ends_with("; 36 59 56 ; -109 2 42")) << line.substr(line.size() - 40);
    EXPECT_NE(bytes.find("ListItem01=" + line + "\r\n"), std::string::npos);
    // A save that writes the same line back keeps the file as it is.
    ini.Update([&](IniDocument& d) { d.WriteString("USA.bmp", "ListItem01", line); });
    EXPECT_EQ(Get(), bytes);
}

TEST_F(IniFileTest, MissingFileReadsEmptyAndIsNotCreatedByReads) {
    const IniFile ini(path_);
    EXPECT_FALSE(ini.Read().SectionExists("USA.bmp"));
    EXPECT_EQ(ini.Read().ReadString("USA.bmp", "Sname1", "Unknown"), "Unknown");
    // Changes nothing, so writes nothing.
    ini.Update([](IniDocument& d) { d.DeleteKey("USA.bmp", "Sname1"); });
    EXPECT_FALSE(fs::exists(path_));
}

// Names from file names can hold "]" and line breaks; neither may make or hide a key.
TEST_F(IniFileTest, AwkwardNamesAndValuesReadBackWithoutChangingStructure) {
    const IniFile ini(path_);
    // Each write is an operation of its own, read back from the file by the next one.
    const auto write = [&ini](std::string_view section, std::string_view key,
                              std::string_view value) {
        ini.Update([&](IniDocument& d) { d.WriteString(section, key, value); });
    };
    write("a]b].bmp", "Sname1", "first");
    write("line\nbreak.bmp", "Sname1", "x\r\nSname2=injected");
    write("line\nbreak.bmp", "X1", "same section");
    write("USA.bmp", "Sname1", "untouched");
    const IniDocument doc = ini.Read();
    EXPECT_EQ(doc.ReadString("line\nbreak.bmp", "X1", ""), "same section");
    EXPECT_EQ(Get().find("[line break.bmp]"), Get().rfind("[line break.bmp]"));
    EXPECT_EQ(doc.ReadString("A]B].BMP", "Sname1", ""), "first");
    EXPECT_EQ(doc.ReadString("line break.bmp", "Sname1", ""), "x  Sname2=injected");
    EXPECT_FALSE(doc.ValueExists("line break.bmp", "Sname2"));
    EXPECT_EQ(doc.ReadString("USA.bmp", "Sname1", ""), "untouched");
    EXPECT_THROW(write("S", "a=b", "v"), std::invalid_argument);
    EXPECT_THROW(write("S", "[k", "v"), std::invalid_argument);
    EXPECT_THROW(write("S", " ", "v"), std::invalid_argument);
}

TEST_F(IniFileTest, WriteKeepsPermissionsAndFollowsSymbolicLink) {
    const fs::path real = folder_ / "real.ini";
    std::ofstream(real, std::ios::binary) << "[A]\r\nx=1\r\n";
    fs::permissions(real, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    fs::create_symlink(real, path_);
    IniFile(path_).Update([&](IniDocument& d) { d.WriteString("A", "y", "2"); });
    EXPECT_TRUE(fs::is_symlink(path_));
    EXPECT_EQ(Get(), "[A]\r\nx=1\r\ny=2\r\n");
    EXPECT_EQ(fs::status(real).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

// A FIFO named Mercator.ini once froze every program that opened it. Nothing but a regular file
// (or a link to one) is read or replaced: each read returns at once with nothing, and Check and
// Update say what the path names.
TEST_F(IniFileTest, OnlyARegularFileIsASettingsFile) {
    const fs::path other = folder_ / "other";
    struct Row {
        const char* name;
        std::function<void()> make;
        const char* what;
    };
    const Row rows[] = {
        {"FIFO", [&] { ASSERT_EQ(mkfifo(path_.c_str(), 0600), 0); }, "a FIFO"},
        {"link to a FIFO",
         [&] {
             ASSERT_EQ(mkfifo(other.c_str(), 0600), 0);
             fs::create_symlink(other, path_);
         },
         "a FIFO"},
        {"folder", [&] { fs::create_directory(path_); }, "a folder"},
        {"link to a character device", [&] { fs::create_symlink("/dev/null", path_); },
         "a character device"},
        {"socket",
         [&] {
             const int s = socket(AF_UNIX, SOCK_STREAM, 0);
             sockaddr_un address{};
             address.sun_family = AF_UNIX;
             ASSERT_LT(path_.size(), sizeof address.sun_path);
             path_.copy(address.sun_path, path_.size());
             ASSERT_EQ(bind(s, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
             close(s);
         },
         "a socket"},
    };
    for (const Row& row : rows) {
        fs::remove_all(path_);
        fs::remove_all(other);
        row.make();
        const IniFile ini(path_);
        const std::string message = path_ + " is " + row.what + ", not a settings file";
        EXPECT_FALSE(ini.Read().SectionExists("USA.bmp")) << row.name;
        try {
            ini.Check();
            ADD_FAILURE() << row.name << ": Check passed";
        } catch (const NotASettingsFile& e) {
            EXPECT_EQ(e.what(), message) << row.name;
        }
        try {
            ini.Update([](IniDocument& d) { d.WriteString("USA.bmp", "Sname1", "x"); });
            ADD_FAILURE() << row.name << ": Update passed";
        } catch (const NotASettingsFile& e) {
            EXPECT_EQ(e.what(), message) << row.name;
        }
        EXPECT_FALSE(fs::is_regular_file(fs::symlink_status(path_))) << row.name;
    }
    fs::remove_all(path_);
    EXPECT_NO_THROW(IniFile(path_).Check());  // no file is no fault
}

// A dangling link reads as no file, and the first save makes the file it points to, by an
// absolute or a relative path; the link stays.
TEST_F(IniFileTest, DanglingLinkGetsItsFileAtTheFirstSave) {
    fs::create_directory(folder_ / "real");
    for (const fs::path& target : {folder_ / "real" / "abs.ini", fs::path("real/rel.ini")}) {
        fs::remove(path_);
        fs::create_symlink(target, path_);
        const IniFile ini(path_);
        EXPECT_EQ(ini.Read().ReadString("A", "x", "none"), "none") << target;
        EXPECT_NO_THROW(ini.Check()) << target;
        ini.Update([](IniDocument& d) { d.WriteString("A", "x", "1"); });
        EXPECT_TRUE(fs::is_symlink(path_)) << target;
        EXPECT_EQ(fs::read_symlink(path_), target);
        const fs::path made = target.is_absolute() ? target : folder_ / target;
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(made))) << target;
        EXPECT_EQ(Get(), "[A]\r\nx=1\r\n") << target;
    }
    // A link into a folder that does not exist cannot get its file.
    fs::remove(path_);
    fs::create_symlink(folder_ / "none" / "x.ini", path_);
    EXPECT_THROW(IniFile(path_).Update([](IniDocument& d) { d.WriteString("A", "x", "1"); }),
                 std::runtime_error);
    EXPECT_TRUE(fs::is_symlink(path_));
}

TEST_F(IniFileTest, RefusedWritesThrowAndLeaveTheFileAlone) {
    const std::string before = "; mine\r\n[A]\r\nx=1\r\n";
    struct Row {
        const char* name;
        bool protectFile;
        bool protectFolder;
        bool fileExists;
    };
    const Row rows[] = {
        {"read-only file", true, false, true},
        {"read-only folder", false, true, true},
        {"read-only folder, no file yet", false, true, false},
    };
    for (const Row& row : rows) {
        fs::permissions(folder_, fs::perms::owner_all, fs::perm_options::add);
        fs::remove(path_);
        if (row.fileExists) {
            Put(before);
        }
        const auto entriesBefore = std::distance(fs::directory_iterator(folder_), {});
        if (row.protectFile) {
            fs::permissions(path_, fs::perms::owner_read | fs::perms::group_read);
        }
        if (row.protectFolder) {
            fs::permissions(folder_, fs::perms::owner_read | fs::perms::owner_exec);
        }
        try {
            IniFile(path_).Update([&](IniDocument& d) { d.WriteString("A", "x", "2"); });
            ADD_FAILURE() << row.name << ": no error";
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(std::string(e.what()), "Unable to write to " + path_) << row.name;
        }
        EXPECT_EQ(fs::exists(path_), row.fileExists) << row.name;
        if (row.fileExists) {
            EXPECT_EQ(Get(), before) << row.name;
        }
        // No temporary or lock file was left.
        EXPECT_EQ(std::distance(fs::directory_iterator(folder_), {}), entriesBefore) << row.name;
        // A write that changes nothing is no write, so it is not refused.
        if (row.fileExists) {
            EXPECT_NO_THROW(IniFile(path_).Update([&](IniDocument& d) {
                d.WriteString("A", "x", "1");
            })) << row.name;
        }
    }
}

TEST_F(IniFileTest, RelativePathIsReportedInFull) {
    const fs::path previous = fs::current_path();
    fs::current_path(folder_);
    const IniFile ini("Mercator.ini");
    fs::current_path(previous);
    EXPECT_EQ(ini.FileName(), fs::canonical(folder_).string() + "/Mercator.ini");
}

// Two processes add to one counter under Update many times: with a lost update the total
// would fall short.
TEST_F(IniFileTest, ConcurrentUpdatesLoseNothing) {
    constexpr int kRounds = 200;
    pid_t children[2];
    for (int c = 0; c < 2; ++c) {
        children[c] = fork();
        ASSERT_GE(children[c], 0);
        if (children[c] == 0) {
            const IniFile ini(path_);
            const std::string own = c == 0 ? "MapA.bmp" : "MapB.bmp";
            for (int i = 0; i < kRounds; ++i) {
                ini.Update([&](IniDocument& d) {
                    d.WriteInteger("Shared", "total", d.ReadInteger("Shared", "total", 0) + 1);
                    d.WriteInteger(own, "count", d.ReadInteger(own, "count", 0) + 1);
                });
            }
            _exit(0);
        }
    }
    for (const pid_t child : children) {
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    const IniDocument doc = IniFile(path_).Read();
    EXPECT_EQ(doc.ReadInteger("Shared", "total", 0), 2 * kRounds);
    EXPECT_EQ(doc.ReadInteger("MapA.bmp", "count", 0), kRounds);
    EXPECT_EQ(doc.ReadInteger("MapB.bmp", "count", 0), kRounds);
    // The lock is the folder's: no lock or temporary file stays beside the settings file.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder_), {}), 1);
}

}  // namespace
