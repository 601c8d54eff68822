#include "platform/AtomicFile.h"

#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <utility>
#include <vector>

namespace {

[[noreturn]] void Refuse(const std::string& path) {
    throw std::runtime_error("Unable to write to " + path);
}

// Write-protected by its mode bits or for this user. Root passes access() for every file, so
// the mode bits are asked as well: a file or folder nobody may write is refused for root too.
bool WriteProtected(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) != 0 || (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 ||
           access(path.c_str(), W_OK) != 0;
}

// Writes the pieces in order with as few system calls as the kernel allows.
bool WriteAll(int fd, std::span<const std::string_view> pieces) {
    std::vector<iovec> vectors;
    vectors.reserve(pieces.size());
    for (const std::string_view piece : pieces) {
        if (!piece.empty()) {
            vectors.push_back(iovec{const_cast<char*>(piece.data()), piece.size()});
        }
    }
    for (std::size_t first = 0; first < vectors.size();) {
        const int count = static_cast<int>(std::min<std::size_t>(vectors.size() - first, IOV_MAX));
        ssize_t n = writev(fd, vectors.data() + first, count);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        // Past the pieces written whole, into the one written in part.
        for (; first < vectors.size() && static_cast<std::size_t>(n) >= vectors[first].iov_len;
             ++first) {
            n -= static_cast<ssize_t>(vectors[first].iov_len);
        }
        if (n > 0) {
            vectors[first].iov_base = static_cast<char*>(vectors[first].iov_base) + n;
            vectors[first].iov_len -= static_cast<std::size_t>(n);
        }
    }
    return true;
}

// The new content with the old file's permission bits, on disk before it gets the file's name.
bool FillAndFlush(int fd, const std::string& target, std::span<const std::string_view> bytes) {
    struct stat old;
    if (stat(target.c_str(), &old) == 0) {
        if (fchmod(fd, old.st_mode & 07777) != 0) {
            return false;
        }
        if (fchown(fd, old.st_uid, old.st_gid) != 0) {
            // Only the owner may give a file away; the mode bits above are kept in any case.
        }
    }
    return WriteAll(fd, bytes) && fsync(fd) == 0;
}

// A name in the target's folder that no other writer uses at the same time: the process id
// tells processes apart, the counter the writes of one process.
std::string TemporaryName(const std::string& target) {
    static std::atomic<unsigned> counter{0};
    return target + ".tmp" + std::to_string(getpid()) + "-" + std::to_string(counter++);
}

// Gives the flushed anonymous file `fd` a temporary name; false when the system cannot.
bool NameAnonymous(int fd, const std::string& temporary) {
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    return linkat(AT_FDCWD, self.c_str(), AT_FDCWD, temporary.c_str(), AT_SYMLINK_FOLLOW) == 0;
}

// Writes the new content into a named temporary file, so that the rename can put it in place.
// Where the file system allows, the file is anonymous until it is complete: a crash while it is
// being written leaves nothing in the folder. Returns the temporary name, or "" on failure.
std::string WriteTemporary(const std::string& target, std::span<const std::string_view> bytes) {
    const std::string temporary = TemporaryName(target);
    int fd = open(FolderOf(target).c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    if (fd >= 0) {
        const bool ok = FillAndFlush(fd, target, bytes) && NameAnonymous(fd, temporary);
        close(fd);
        if (ok) {
            return temporary;
        }
        unlink(temporary.c_str());
    }
    // No anonymous files here (or no /proc): a named one from the start.
    fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
        return "";
    }
    bool ok = FillAndFlush(fd, target, bytes);
    ok = close(fd) == 0 && ok;
    if (!ok) {
        unlink(temporary.c_str());
        return "";
    }
    return temporary;
}

void FsyncFolder(const std::string& folder) {
    if (const int dir = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dir >= 0) {
        fsync(dir);
        close(dir);
    }
}

std::atomic<FolderFlush> g_flush{FsyncFolder};

// Flushes folders after renames on a thread of its own, so that the caller does not wait for a
// second synchronous disk write. The rename itself is atomic and the new file's bytes are on disk
// before it, so until the folder is flushed a power cut can only bring back the old file whole.
// Every replacement first waits until the earlier renames are flushed, and the program waits for
// every flush when it exits, so at most the last change, made moments before a power cut, can be
// lost.
//
// The same thread lets go of the files that renames replaced. Freeing a replaced file's blocks
// is the slowest part of a rename over it (for a settings file of a few hundred kilobytes, about
// half as long as its fsync), and nothing the caller does next needs it done: the rename is made
// while the old file is still held open (by a descriptor that can neither read nor write it),
// and this thread closes that descriptor, which frees the file.
class FolderFlusher {
  public:
    // Queues a flush of `folder`; one already queued and not started covers this rename too.
    // `held` (or -1) is the replaced file, to be closed after the flush. Does both at once when
    // there is no thread to hand them to: the program is ending, or the thread or the queue
    // could not be made.
    void Schedule(const std::string& folder, int held) {
        {
            const std::lock_guard lock(mutex_);
            bool queued = false;
            try {
                if (!stop_) {
                    if (std::find(queue_.begin(), queue_.end(), folder) == queue_.end()) {
                        queue_.push_back(folder);
                    }
                    if (held >= 0) {
                        held_.push_back(held);
                    }
                    if (!thread_.joinable()) {
                        thread_ = std::thread([this] { Run(); });
                    }
                    queued = true;
                }
            } catch (const std::exception&) {
                std::erase(queue_, folder);
                std::erase(held_, held);
            }
            if (!queued) {
                g_flush.load()(folder);
                if (held >= 0) {
                    close(held);
                }
                return;
            }
        }
        wake_.notify_one();
    }

    // Until no flush or release is queued or running. A folder may be named in more than one
    // way, so a replacement waits for every folder's flush, not only for its own folder's.
    void Wait() {
        std::unique_lock lock(mutex_);
        done_.wait(lock,
                   [&] { return queue_.empty() && held_.empty() && running_.empty() && !busy_; });
    }

    // Waits for every flush and ends the thread.
    void Stop() {
        {
            const std::lock_guard lock(mutex_);
            stop_ = true;
        }
        wake_.notify_one();
        if (thread_.joinable()) {
            thread_.join();
        }
    }

  private:
    void Run() {
        std::unique_lock lock(mutex_);
        for (;;) {
            wake_.wait(lock, [&] { return stop_ || !queue_.empty() || !held_.empty(); });
            if (queue_.empty() && held_.empty()) {
                return;  // stopping, and nothing is left to do
            }
            // The flushes first, so that the renames are durable as early as they can be.
            if (!queue_.empty()) {
                running_ = std::move(queue_.front());
                queue_.erase(queue_.begin());
                lock.unlock();
                g_flush.load()(running_);
                lock.lock();
                running_.clear();
            } else {
                std::vector<int> held = std::exchange(held_, {});
                busy_ = true;
                lock.unlock();
                for (const int fd : held) {
                    close(fd);
                }
                lock.lock();
                busy_ = false;
            }
            done_.notify_all();
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_;  // for the thread: work or stop
    std::condition_variable done_;  // for waiters: a flush ended
    std::vector<std::string> queue_;
    std::string running_;    // the folder being flushed, or ""
    std::vector<int> held_;  // replaced files still open, to close
    bool busy_ = false;      // closing some of them
    bool stop_ = false;
    std::thread thread_;
};

// The process's flusher, made at the first replacement. A child made by fork() gets a new one,
// since the parent's thread does not exist in it (the parent flushes what it queued); the old
// one is left as it is, because its mutex may have been held at the fork.
FolderFlusher* g_flusher = nullptr;
std::once_flag g_flusherOnce;

FolderFlusher& Flusher() {
    std::call_once(g_flusherOnce, [] {
        g_flusher = new FolderFlusher;
        pthread_atfork(nullptr, nullptr, [] { g_flusher = new FolderFlusher; });
        std::atexit([] { g_flusher->Stop(); });  // a normal exit waits for every flush
    });
    return *g_flusher;
}

// Puts the new file in place with `place` (a rename or a link) once the earlier renames are on
// disk, then queues the flush of `folder` that makes this one durable. `held` (or -1) holds the
// file that `place` replaces: it is closed after the flush, or at once when `place` fails.
// Returns what `place` returned, with errno as it left it.
template <typename Place>
int PlaceAndFlush(const std::string& folder, Place&& place, int held = -1) {
    FolderFlusher& flusher = Flusher();
    flusher.Wait();
    const int result = place();
    const int error = errno;
    if (result == 0) {
        flusher.Schedule(folder, held);
    } else if (held >= 0) {
        close(held);
    }
    errno = error;
    return result;
}

// The file at `path` held open without any access to its bytes (so opening it has no effect
// even on a device or a pipe), or -1 when there is none or the system has no such descriptor.
int Hold(const std::string& path) {
#if defined(O_PATH)
    return open(path.c_str(), O_PATH | O_CLOEXEC);
#else
    (void)path;
    return -1;
#endif
}

}  // namespace

std::string FolderOf(const std::string& path) {
    const auto slash = path.rfind('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string WriteTarget(const std::string& path) {
    struct stat st;
    if (lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
        return path;
    }
    char resolved[PATH_MAX];
    return realpath(path.c_str(), resolved) != nullptr ? std::string(resolved) : path;
}

void WriteFileAtomically(const std::string& path, std::string_view bytes) {
    WriteFileAtomically(path, std::span<const std::string_view>(&bytes, 1));
}

void WriteFileAtomically(const std::string& path, std::span<const std::string_view> bytes) {
    const std::string target = WriteTarget(path);
    if (WriteProtected(FolderOf(target)) ||
        (access(target.c_str(), F_OK) == 0 && WriteProtected(target))) {
        Refuse(path);
    }
    const std::string temporary = WriteTemporary(target, bytes);
    if (temporary.empty()) {
        Refuse(path);
    }
    // The rename itself reaches the disk with the folder; the file it replaces is let go of
    // off the caller's path.
    if (PlaceAndFlush(
            FolderOf(target), [&] { return rename(temporary.c_str(), target.c_str()); },
            Hold(target)) != 0) {
        unlink(temporary.c_str());
        Refuse(path);
    }
}

bool CreateFileAtomically(const std::string& path, std::string_view bytes) {
    const std::string target = WriteTarget(path);
    if (WriteProtected(FolderOf(target))) {
        Refuse(path);
    }
    const std::string temporary =
        WriteTemporary(target, std::span<const std::string_view>(&bytes, 1));
    if (temporary.empty()) {
        Refuse(path);
    }
    // Unlike a rename, a link refuses a name that is taken.
    const bool made = PlaceAndFlush(FolderOf(target),
                                    [&] { return link(temporary.c_str(), target.c_str()); }) == 0;
    const int error = errno;
    unlink(temporary.c_str());
    if (!made && error != EEXIST) {
        Refuse(path);
    }
    return made;
}

void WaitForFolderFlushes() {
    Flusher().Wait();
}

FolderFlush SetFolderFlush(FolderFlush flush) {
    WaitForFolderFlushes();
    return g_flush.exchange(flush);
}
