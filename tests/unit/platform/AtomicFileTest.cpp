#include "platform/AtomicFile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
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

// Folder flushes as the flushing thread makes them, for the tests below; `holdFirst` holds the
// first one back until `release` is set, and records what the file held when it ended.
struct FlushRecord {
    std::mutex mutex;
    std::vector<std::string> folders;
    std::atomic<bool> holdFirst{false};
    std::atomic<bool> firstStarted{false};
    std::atomic<bool> release{false};
    std::string watched;
    std::string seenAtFirstEnd;
};
FlushRecord g_record;

std::string FileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

void RecordFlush(const std::string& folder) {
    std::size_t count = 0;
    {
        const std::lock_guard lock(g_record.mutex);
        g_record.folders.push_back(folder);
        count = g_record.folders.size();
    }
    if (count == 1 && g_record.holdFirst) {
        g_record.firstStarted = true;
        while (!g_record.release) {
            std::this_thread::yield();
        }
        g_record.seenAtFirstEnd = FileText(g_record.watched);
    }
}

class FolderFlushTest : public AtomicFileTest {
  protected:
    FolderFlushTest() { previous_ = SetFolderFlush(RecordFlush); }
    ~FolderFlushTest() override {
        g_record.release = true;
        SetFolderFlush(previous_);
        g_record.folders.clear();
        g_record.holdFirst = g_record.firstStarted = g_record.release = false;
    }
    FolderFlush previous_ = nullptr;
};

TEST_F(FolderFlushTest, EveryReplacementIsFlushedWithItsFolder) {
    WriteFileAtomically(path_, "first");
    WriteFileAtomically(path_, "second");
    EXPECT_TRUE(CreateFileAtomically(temp_.File("new.ini"), "seed"));
    EXPECT_FALSE(CreateFileAtomically(path_, "seed"));  // made nothing: nothing to flush
    WaitForFolderFlushes();
    // Each replacement waits for the flush before it, so none is merged with another.
    const std::string folder = temp_.Path().string();
    EXPECT_EQ(g_record.folders, std::vector<std::string>({folder, folder, folder}));
    EXPECT_EQ(temp_.Read("out.geojson"), "second");
}

// The next replacement in a folder renames only once the earlier rename is flushed, so a power
// cut can lose only the last change. The second write is given ample time to run ahead: if it
// did not wait, the held flush would see its content.
TEST_F(FolderFlushTest, NextReplacementWaitsForTheEarlierFlush) {
    g_record.watched = path_;
    g_record.holdFirst = true;
    WriteFileAtomically(path_, "first");
    while (!g_record.firstStarted) {
        std::this_thread::yield();
    }
    std::thread second([&] { WriteFileAtomically(path_, "second"); });
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    g_record.release = true;
    second.join();
    WaitForFolderFlushes();
    EXPECT_EQ(g_record.seenAtFirstEnd, "first");
    EXPECT_EQ(temp_.Read("out.geojson"), "second");
    EXPECT_EQ(g_record.folders.size(), 2u);
}

// Descriptors this process has open, and of them those still holding a file that a rename
// replaced at `path`.
std::size_t OpenDescriptors() {
    return static_cast<std::size_t>(std::distance(fs::directory_iterator("/proc/self/fd"), {}));
}

std::size_t ReplacedStillOpen(const std::string& path) {
    std::size_t count = 0;
    for (const auto& entry : fs::directory_iterator("/proc/self/fd")) {
        std::error_code error;
        count += fs::read_symlink(entry.path(), error).string() == path + " (deleted)";
    }
    return count;
}

// The file a rename replaces is let go of after the folder flush, off the caller's path, and
// none is kept for longer: many replacements later, the process holds what it held before.
TEST_F(FolderFlushTest, AReplacedFileIsLetGoOfAfterTheFlush) {
    std::ofstream(path_) << "old";
    const std::size_t before = OpenDescriptors();
    g_record.watched = path_;
    g_record.holdFirst = true;
    WriteFileAtomically(path_, "new");
    while (!g_record.firstStarted) {
        std::this_thread::yield();
    }
    EXPECT_EQ(temp_.Read("out.geojson"), "new");
    EXPECT_EQ(ReplacedStillOpen(path_), 1u);  // the caller did not wait for its release
    g_record.release = true;
    WaitForFolderFlushes();
    EXPECT_EQ(ReplacedStillOpen(path_), 0u);
    for (int i = 0; i < 20; ++i) {
        WriteFileAtomically(path_, "again " + std::to_string(i));
    }
    WaitForFolderFlushes();
    EXPECT_EQ(ReplacedStillOpen(path_), 0u);
    EXPECT_EQ(OpenDescriptors(), before);
    EXPECT_EQ(temp_.Read("out.geojson"), "again 19");
}

// A flush that takes a while, then leaves a mark beside the file it flushed.
void SlowFlushThatMarks(const std::string& folder) {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    std::ofstream(folder + "/flushed") << "yes";
}

// A normal exit waits for the flush still running; so does a child made by fork(), which has
// a flushing thread of its own.
TEST_F(AtomicFileTest, ExitWaitsForTheFolderFlush) {
    WriteFileAtomically(path_, "parent");  // the parent's flushing thread runs
    // Forked only once that thread is idle: a child may inherit locks that other threads held at
    // the fork (the sanitizers' allocator, for one), and would wait on them for ever.
    WaitForFolderFlushes();
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        SetFolderFlush(SlowFlushThatMarks);
        WriteFileAtomically(path_, "child");
        std::exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(temp_.Read("out.geojson"), "child");
    EXPECT_EQ(temp_.Read("flushed"), "yes");
    WriteFileAtomically(path_, "parent again");  // the parent's thread still serves it
    WaitForFolderFlushes();
    EXPECT_EQ(temp_.Read("out.geojson"), "parent again");
}

TEST_F(AtomicFileTest, FolderOfAPath) {
    EXPECT_EQ(FolderOf("/a/b/Mercator.ini"), "/a/b");
    EXPECT_EQ(FolderOf("/Mercator.ini"), "/");
    EXPECT_EQ(FolderOf("Mercator.ini"), ".");
}

}  // namespace
