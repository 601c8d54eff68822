#include "ui/MapLoader.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <utility>

namespace {

// The map file as the worker reads it: every read fails once the load is cancelled, so that
// the decoder gives up at its next read instead of decoding the rest of a large file; and the
// bytes read so far are counted for the progress shown.
class CancellableFile : public QFile {
  public:
    CancellableFile(const QString& name, const std::atomic<bool>& cancelled,
                    std::atomic<std::int64_t>& bytesRead)
        : QFile(name), cancelled_(cancelled), bytesRead_(bytesRead) {}

  protected:
    qint64 readData(char* data, qint64 maxSize) override {
        if (cancelled_.load(std::memory_order_relaxed)) {
            setErrorString(QStringLiteral("the load was cancelled"));
            return -1;
        }
        const qint64 count = QFile::readData(data, maxSize);
        if (count > 0) {
            bytesRead_.fetch_add(count, std::memory_order_relaxed);
        }
        return count;
    }

  private:
    const std::atomic<bool>& cancelled_;
    std::atomic<std::int64_t>& bytesRead_;
};

}  // namespace

MapLoader::MapLoader(Done done, QObject* parent) : QObject(parent), done_(std::move(done)) {}

MapLoader::~MapLoader() {
    for (const std::unique_ptr<Job>& job : jobs_) {
        job->cancelled = true;
    }
    // A worker's last act is to post its result to this object; the posts still queued go with
    // it, undelivered.
    for (const std::unique_ptr<Job>& job : jobs_) {
        job->worker.join();
    }
}

const std::string& MapLoader::PendingPath() const {
    static const std::string none;
    return current_ != nullptr ? current_->path : none;
}

double MapLoader::Progress() const {
    if (current_ == nullptr || current_->size <= 0) {
        return 0;
    }
    return std::min(
        1.0, static_cast<double>(current_->bytesRead.load()) / static_cast<double>(current_->size));
}

void MapLoader::Cancel() {
    if (current_ != nullptr) {
        current_->cancelled = true;
        current_ = nullptr;
    }
}

void MapLoader::Start(const std::string& path) {
    Cancel();
    const MapCanvas::MapFileCheck check = MapCanvas::CheckMapFile(path);
    if (!check.error.empty()) {
        MapCanvas::DecodedMap refused;
        refused.error = check.error;
        done_(path, std::move(refused));
        return;
    }
    auto job = std::make_unique<Job>();
    job->path = path;
    job->size = QFileInfo(check.file).size();
    Job* const started = job.get();
    started->worker = std::thread([this, started, check, before = BeforeDecode] {
        if (before) {
            before();
        }
        CancellableFile file(check.file, started->cancelled, started->bytesRead);
        MapCanvas::DecodedMap map =
            MapCanvas::DecodeMapFile(check, file, [started] { return started->cancelled.load(); });
        QMetaObject::invokeMethod(
            this, [this, started, map]() mutable { Deliver(started, std::move(map)); },
            Qt::QueuedConnection);
    });
    jobs_.push_back(std::move(job));
    current_ = started;
}

void MapLoader::Deliver(Job* job, MapCanvas::DecodedMap map) {
    const bool wanted = job == current_;
    const std::string path = job->path;
    Reap(job);
    if (wanted) {
        current_ = nullptr;
        done_(path, std::move(map));
    }
}

void MapLoader::Reap(Job* job) {
    // Its result is posted, so the worker is ending: the join is no wait.
    job->worker.join();
    jobs_.erase(std::find_if(jobs_.begin(), jobs_.end(), [job](const std::unique_ptr<Job>& held) {
        return held.get() == job;
    }));
}
