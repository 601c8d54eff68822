#include "platform/AtomicFile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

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

// Pieces small and larger than the write buffer arrive whole and in order; a producer that
// fails halfway leaves the old file and no temporary one.
TEST_F(AtomicFileTest, PiecesAreWrittenInOrderAndAFailedProducerKeepsTheFile) {
    const std::string large(200000, 'x');
    std::string expected;
    WriteFileAtomically(path_, [&](const std::function<void(std::string_view)>& put) {
        for (int k = 0; k < 3000; ++k) {
            const std::string row = "row " + std::to_string(k) + "\r\n";
            put(row);
            expected += row;
            if (k == 1500) {
                put(large);
                expected += large;
            }
        }
    });
    EXPECT_EQ(temp_.Read("out.geojson"), expected);
    EXPECT_THROW(WriteFileAtomically(path_,
                                     [&](const std::function<void(std::string_view)>& put) {
                                         put(large);
                                         throw std::runtime_error("no more rows");
                                     }),
                 std::runtime_error);
    EXPECT_EQ(temp_.Read("out.geojson"), expected);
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

std::string FileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Each folder flush, with what the watched file held at that moment.
struct Flush {
    std::string folder;
    std::string content;
    bool operator==(const Flush&) const = default;
};
std::vector<Flush> g_flushes;
std::string g_watched;

void RecordFlush(const std::string& folder) {
    g_flushes.push_back({folder, FileText(g_watched)});
}

class FolderFlushTest : public AtomicFileTest {
  protected:
    FolderFlushTest() {
        g_watched = path_;
        g_flushes.clear();
        previous_ = SetFolderFlush(RecordFlush);
    }
    ~FolderFlushTest() override { SetFolderFlush(previous_); }
    FolderFlush previous_ = nullptr;
};

// A save is durable when it returns: its folder has been flushed, after the rename put the new
// file in place. Each check follows its call at once, with nothing waited for.
TEST_F(FolderFlushTest, EveryReplacementIsFlushedWithItsFolderBeforeItReturns) {
    const std::string folder = temp_.Path().string();
    WriteFileAtomically(path_, "first");
    EXPECT_EQ(g_flushes, std::vector<Flush>({{folder, "first"}}));
    WriteFileAtomically(path_, "second");
    EXPECT_EQ(g_flushes, std::vector<Flush>({{folder, "first"}, {folder, "second"}}));
    EXPECT_TRUE(CreateFileAtomically(temp_.File("new.ini"), "seed"));
    EXPECT_EQ(g_flushes.size(), 3u);
    EXPECT_FALSE(CreateFileAtomically(path_, "seed"));  // made nothing: nothing to flush
    EXPECT_EQ(g_flushes.size(), 3u);
}

// A process killed between making its temporary file and renaming it leaves a full-size
// "<name>.tmp<pid>-<n>"; the next save removes those of processes that are gone, and nothing
// else: not a running process's, not another file's, not a name of another form.
TEST_F(AtomicFileTest, ASaveRemovesTheTemporaryFilesOfProcessesThatAreGone) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        _exit(0);
    }
    ASSERT_EQ(waitpid(child, nullptr, 0), child);  // `child` names no process now
    const std::string gone = std::to_string(child);
    const std::string running = std::to_string(getppid());
    const std::vector<std::string> stale = {"out.geojson.tmp" + gone + "-0",
                                            "out.geojson.tmp" + gone + "-17"};
    const std::vector<std::string> kept = {
        "out.geojson.tmp" + running + "-0", "other.ini.tmp" + gone + "-0",
        "out.geojson.tmp" + gone + "-", "out.geojson.tmp" + gone + "-0x", "out.geojson.tmp-0"};
    for (const auto& names : {stale, kept}) {
        for (const std::string& name : names) {
            temp_.Write(name, "a save that never finished");
        }
    }
    WriteFileAtomically(path_, "new");
    for (const std::string& name : stale) {
        EXPECT_FALSE(fs::exists(temp_.File(name))) << name;
    }
    for (const std::string& name : kept) {
        EXPECT_TRUE(fs::exists(temp_.File(name))) << name;
    }
    EXPECT_EQ(temp_.Read("out.geojson"), "new");
    EXPECT_EQ(Entries(), kept.size() + 1);
}

TEST_F(AtomicFileTest, FolderOfAPath) {
    EXPECT_EQ(FolderOf("/a/b/Mercator.ini"), "/a/b");
    EXPECT_EQ(FolderOf("/Mercator.ini"), "/");
    EXPECT_EQ(FolderOf("Mercator.ini"), ".");
}

}  // namespace
