#include "settings/SettingsLocation.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/TempFolder.h"

namespace {

namespace fs = std::filesystem;

void WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A prefix laid out as an install or a copied program folder: <root>/bin/ for the executable,
// <root>/share/quillmap/ for installed data, and a home folder.
class PlacesTest : public ::testing::Test {
  protected:
    TempFolder root;
    std::string bin = root.Folder() + "bin/";
    std::string share = root.Folder() + "share/quillmap/";
    std::string home = root.Folder() + "home";
    // The data folder as the rule gives it: in its plain form, links resolved.
    std::string plainShare;

    PlacesTest() {
        fs::create_directories(bin);
        fs::create_directories(share);
        fs::create_directories(home);
        plainShare = fs::canonical(share).string() + "/";
    }
    void Put(const std::string& path, const std::string& bytes = "x") const {
        WriteFile(path, bytes);
    }
    UserFolders User(const std::string& xdg = {}) const { return UserFolders{xdg, home}; }
};

struct LayoutCase {
    const char* name;
    std::vector<const char*> besideProgram;  // files in bin/
    std::vector<const char*> installedData;  // files in share/quillmap/
    bool installed;
};

class LayoutTest : public PlacesTest, public ::testing::WithParamInterface<LayoutCase> {};

TEST_P(LayoutTest, DecidesPortableOrInstalled) {
    const LayoutCase& c = GetParam();
    for (const char* file : c.besideProgram) {
        Put(bin + file);
    }
    for (const char* file : c.installedData) {
        Put(share + file);
    }
    const ProgramPlaces places = LocateProgramPlaces(bin, User());
    EXPECT_EQ(places.Installed, c.installed);
    if (c.installed) {
        EXPECT_EQ(places.SettingsFile, home + "/.local/share/quillmap/Mercator.ini");
        EXPECT_EQ(places.MapsFolder, plainShare);
        EXPECT_EQ(places.ShippedSettings, plainShare + "Mercator.ini");
    } else {
        EXPECT_EQ(places.SettingsFile, bin + "Mercator.ini");
        EXPECT_EQ(places.MapsFolder, bin);
        EXPECT_EQ(places.ShippedSettings, "");
    }
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, LayoutTest,
    ::testing::Values(
        LayoutCase{"BuildFolder", {"USA.bmp", "Mercator.ini"}, {}, false},
        LayoutCase{"CopiedWithTheSettingsOnly", {"Mercator.ini"}, {}, false},
        LayoutCase{"CopiedWithTheMapOnly", {"USA.bmp"}, {}, false},
        // Data beside the program wins over data next door: still portable.
        LayoutCase{"PortableBesideAnInstall", {"USA.bmp"}, {"USA.bmp", "Mercator.ini"}, false},
        LayoutCase{"Installed", {}, {"USA.bmp", "Mercator.ini"}, true},
        LayoutCase{"InstalledWithoutShippedSettings", {}, {"USA.bmp"}, true},
        LayoutCase{"InstalledSettingsOnly", {}, {"Mercator.ini"}, true},
        // Other files are not the bundled data.
        LayoutCase{"NoDataAnywhere", {"Europe.bmp"}, {"Europe.bmp"}, false}),
    [](const ::testing::TestParamInfo<LayoutCase>& info) { return info.param.name; });

// In the paths of a case, "@" stands for the test's root folder and "~" for the home folder.
struct DataHomeCase {
    const char* name;
    const char* xdgDataHome;
    const char* expected;
};

class DataHomeTest : public PlacesTest, public ::testing::WithParamInterface<DataHomeCase> {
  protected:
    std::string Expand(std::string path) const {
        if (!path.empty() && path.front() == '@') {
            return root.Path().string() + path.substr(1);
        }
        if (!path.empty() && path.front() == '~') {
            return home + path.substr(1);
        }
        return path;
    }
};

TEST_P(DataHomeTest, FollowsXdgDataHome) {
    Put(share + "USA.bmp");
    const DataHomeCase& c = GetParam();
    EXPECT_EQ(LocateProgramPlaces(bin, User(Expand(c.xdgDataHome))).SettingsFile,
              Expand(c.expected));
}

INSTANTIATE_TEST_SUITE_P(
    Environments, DataHomeTest,
    ::testing::Values(
        DataHomeCase{"Unset", "", "~/.local/share/quillmap/Mercator.ini"},
        DataHomeCase{"Absolute", "@/data", "@/data/quillmap/Mercator.ini"},
        DataHomeCase{"WithTrailingSlash", "@/data/", "@/data/quillmap/Mercator.ini"},
        // The XDG rules ask to ignore a relative path: it would depend on the current folder.
        DataHomeCase{"RelativeIsIgnored", "data", "~/.local/share/quillmap/Mercator.ini"}),
    [](const ::testing::TestParamInfo<DataHomeCase>& info) { return info.param.name; });

TEST_F(PlacesTest, DataFolderIsRelativeToWhereTheProgramFolderReallyIs) {
    // Reached through a link from elsewhere, ".." is the parent of the real program folder,
    // as the system resolves it, not the folder that holds the link.
    Put(share + "USA.bmp");
    fs::create_directories(root.Folder() + "elsewhere/deeper");
    const std::string link = root.Folder() + "elsewhere/deeper/bin";
    fs::create_directory_symlink(bin, link);
    const ProgramPlaces places = LocateProgramPlaces(link + "/", User());
    EXPECT_TRUE(places.Installed);
    EXPECT_EQ(places.MapsFolder, plainShare);
}

class SeedTest : public PlacesTest {
  protected:
    const std::string shipped = "[USA.bmp]\r\nSname1=San Diego, California\r\n";
    ProgramPlaces places;

    SeedTest() {
        Put(share + "USA.bmp");
        Put(share + "Mercator.ini", shipped);
        places = LocateProgramPlaces(bin, User());
    }
    std::string SettingsFolder() const { return home + "/.local/share/quillmap"; }
};

TEST_F(SeedTest, FirstStartCopiesTheShippedFileIntoNewPrivateFolders) {
    SeedSettingsFile(places);
    EXPECT_EQ(ReadFile(places.SettingsFile), shipped);
    for (const std::string& made : {home + "/.local", home + "/.local/share", SettingsFolder()}) {
        struct stat info {};
        ASSERT_EQ(stat(made.c_str(), &info), 0) << made;
        EXPECT_EQ(info.st_mode & 077, 0u) << made << " is open to others";
    }
    // Nothing but the settings file is left behind, and nothing beside the program.
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(SettingsFolder())) {
        names.push_back(entry.path().filename().string());
    }
    EXPECT_EQ(names, std::vector<std::string>{"Mercator.ini"});
    EXPECT_TRUE(fs::is_empty(bin));
}

TEST_F(SeedTest, TheUsersFileIsNeverReplaced) {
    fs::create_directories(SettingsFolder());
    Put(places.SettingsFile, "[USA.bmp]\nListItem01=mine\n");
    SeedSettingsFile(places);
    EXPECT_EQ(ReadFile(places.SettingsFile), "[USA.bmp]\nListItem01=mine\n");
    // An empty file is the user's too (every place deleted by hand).
    Put(places.SettingsFile, "");
    SeedSettingsFile(places);
    EXPECT_EQ(ReadFile(places.SettingsFile), "");
}

// A user's file from before the world map gets its section once, and nothing else changes.
TEST_F(SeedTest, AnExistingFileGetsTheWorldMapsSectionOnce) {
    const std::string world =
        "[World.bmp]\r\nSname1=Cabo da Roca\r\nLatitude1=38.78\r\nX1=758\r\n"
        "Sname2=Cape Dezhnev\r\nX2=46\r\n";
    Put(share + "Mercator.ini", shipped + "\r\n" + world);
    fs::create_directories(SettingsFolder());
    const std::string mine = "[USA.bmp]\nListItem01=mine\n; a note\n";
    Put(places.SettingsFile, mine);
    SeedSettingsFile(places);
    const std::string added = ReadFile(places.SettingsFile);
    ASSERT_EQ(added.substr(0, mine.size()), mine);
    EXPECT_EQ(added.substr(mine.size()),
              "[World.bmp]\nSname1=Cabo da Roca\nLatitude1=38.78\nX1=758\n"
              "Sname2=Cape Dezhnev\nX2=46\n");
    // Once: a section the user removes afterwards stays removed.
    Put(places.SettingsFile, mine);
    SeedSettingsFile(places);
    EXPECT_EQ(ReadFile(places.SettingsFile), mine);
    // A user who has the section already keeps it as it is.
    fs::remove(SettingsFolder() + "/" + OfferedSectionsName);
    const std::string own = mine + "[world.BMP]\nX1=1\n";
    Put(places.SettingsFile, own);
    SeedSettingsFile(places);
    EXPECT_EQ(ReadFile(places.SettingsFile), own);
}

TEST_F(SeedTest, AFileThatCannotBeUpdatedIsOfferedTheSectionAgain) {
    Put(share + "Mercator.ini", shipped + "\r\n[World.bmp]\r\nX1=758\r\n");
    fs::create_directories(SettingsFolder());
    const std::string mine = "[USA.bmp]\nListItem01=mine\n";
    Put(places.SettingsFile, mine);
    fs::permissions(places.SettingsFile, fs::perms::owner_read);
    SeedSettingsFile(places);  // no error: the program starts as ever
    EXPECT_EQ(ReadFile(places.SettingsFile), mine);
    fs::permissions(places.SettingsFile, fs::perms::owner_read | fs::perms::owner_write);
    SeedSettingsFile(places);
    EXPECT_EQ(ReadFile(places.SettingsFile), mine + "[World.bmp]\nX1=758\n");
}

TEST_F(SeedTest, NothingToSeedFrom) {
    fs::remove(share + "Mercator.ini");
    SeedSettingsFile(LocateProgramPlaces(bin, User()));
    EXPECT_FALSE(fs::exists(SettingsFolder()));
}

TEST_F(SeedTest, PortableProgramSeedsNothing) {
    Put(bin + "USA.bmp");
    const ProgramPlaces portable = LocateProgramPlaces(bin, User());
    ASSERT_FALSE(portable.Installed);
    SeedSettingsFile(portable);
    EXPECT_FALSE(fs::exists(bin + "Mercator.ini"));
    EXPECT_FALSE(fs::exists(home + "/.local"));
}

TEST_F(SeedTest, AFolderThatCannotBeMadeIsReported) {
    // A file where the data folder should be stops root as well as anyone else.
    Put(home + "/.local", "not a folder");
    try {
        SeedSettingsFile(places);
        FAIL() << "no error";
    } catch (const std::runtime_error& error) {
        EXPECT_EQ(std::string(error.what()), "Unable to write to " + home + "/.local/share");
    }
}

// The current folder, set for one test and restored after it.
class CurrentFolder {
  public:
    explicit CurrentFolder(const fs::path& folder) : previous_(fs::current_path()) {
        fs::current_path(folder);
    }
    ~CurrentFolder() { fs::current_path(previous_); }

  private:
    fs::path previous_;
};

TEST_F(PlacesTest, DefaultMapFromTheCurrentFolderFirst) {
    const std::string here = root.Folder() + "here/";
    fs::create_directories(here);
    CurrentFolder current(here);
    const ProgramPlaces portable = PortablePlaces(bin);
    Put(share + "USA.bmp");
    const ProgramPlaces installed = LocateProgramPlaces(bin, User());
    ASSERT_TRUE(installed.Installed);

    // A portable program opens the bare name, found or not (a missing map is reported then).
    EXPECT_EQ(DefaultMapPath(portable, "USA.bmp"), "USA.bmp");
    // Installed: the bundled map when the current folder has none, ...
    EXPECT_EQ(DefaultMapPath(installed, "USA.bmp"), plainShare + "USA.bmp");
    // ... the bare name when neither has it, ...
    EXPECT_EQ(DefaultMapPath(installed, "Canada.bmp"), "Canada.bmp");
    // ... and the current folder's own map before the bundled one.
    Put(here + "USA.bmp");
    EXPECT_EQ(DefaultMapPath(installed, "USA.bmp"), "USA.bmp");
}

}  // namespace
