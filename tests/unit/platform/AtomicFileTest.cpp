#include "platform/AtomicFile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <stdexcept>
#include <string>

#include "support/TempFolder.h"

namespace {

namespace fs = std::filesystem;

class AtomicFileTest : public ::testing::Test {
  protected:
    std::size_t Entries() const {
        return static_cast<std::size_t>(std::distance(fs::directory_iterator(temp_.Path()), {}));
    }

    TempFolder temp_;
    std::string path_ = temp_.File("out.geojson");
};

TEST_F(AtomicFileTest, NewFileTakesTheUmaskAndLeavesNothingElse) {
    const mode_t previous = umask(027);
    WriteFileAtomically(path_, "first");
    umask(previous);
    EXPECT_EQ(temp_.Read("out.geojson"), "first");
    EXPECT_EQ(fs::status(path_).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    EXPECT_EQ(Entries(), 1u);
}

TEST_F(AtomicFileTest, ReplacementKeepsModeAndAllowsEmptyContent) {
    temp_.Write("out.geojson", "old content");
    fs::permissions(path_, fs::perms::owner_read | fs::perms::owner_write | fs::perms::others_read);
    WriteFileAtomically(path_, "");
    EXPECT_EQ(temp_.Read("out.geojson"), "");
    EXPECT_EQ(fs::status(path_).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::others_read);
    EXPECT_EQ(Entries(), 1u);
}

TEST_F(AtomicFileTest, RefusalNamesThePathAsGivenAndKeepsTheFile) {
    temp_.Write("out.geojson", "kept");
    fs::permissions(path_, fs::perms::owner_read);
    const std::string missingFolder = temp_.File("no such folder/x.csv");
    for (const std::string& path : {path_, missingFolder}) {
        try {
            WriteFileAtomically(path, "new");
            ADD_FAILURE() << path << ": no error";
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(std::string(e.what()), "Unable to write to " + path);
        }
    }
    EXPECT_EQ(temp_.Read("out.geojson"), "kept");
    EXPECT_EQ(Entries(), 1u);
}

TEST_F(AtomicFileTest, CreationNeverTouchesAFileThatIsThere) {
    EXPECT_TRUE(CreateFileAtomically(path_, "seed"));
    EXPECT_EQ(temp_.Read("out.geojson"), "seed");
    temp_.Write("out.geojson", "the user's");
    EXPECT_FALSE(CreateFileAtomically(path_, "seed"));
    EXPECT_EQ(temp_.Read("out.geojson"), "the user's");
    // An empty file is a file too.
    temp_.Write("out.geojson", "");
    EXPECT_FALSE(CreateFileAtomically(path_, "seed"));
    EXPECT_EQ(temp_.Read("out.geojson"), "");
    EXPECT_EQ(Entries(), 1u);
    EXPECT_THROW(CreateFileAtomically(temp_.File("no such folder/x.ini"), "seed"),
                 std::runtime_error);
}

TEST_F(AtomicFileTest, FolderOfAPath) {
    EXPECT_EQ(FolderOf("/a/b/Mercator.ini"), "/a/b");
    EXPECT_EQ(FolderOf("/Mercator.ini"), "/");
    EXPECT_EQ(FolderOf("Mercator.ini"), ".");
}

}  // namespace
