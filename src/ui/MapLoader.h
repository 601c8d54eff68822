#pragma once
// Decodes a map file on a worker thread, so that a large scan does not freeze the window: the
// file's check runs on the GUI thread (it may load Qt's image plugins), the decode with
// QImageReader and the reduced copies on a thread of their own, and the result comes back to
// the GUI thread through its event loop, where `done` is called. Nothing here touches the map
// document: the caller hands the decoded map on and loads the map's section after it.
//
// One load is pending at a time. Start while one is pending cancels it: its thread stops at the
// next read of the file (the reads fail once cancelled) or the next step, and its result is
// never delivered. A file that fails its check is delivered at once, without a thread.

#include <QObject>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "ui/MapCanvas.h"

class MapLoader : public QObject {
    Q_OBJECT

  public:
    // Called on the GUI thread with the path Start was given and what became of it.
    using Done = std::function<void(const std::string& path, MapCanvas::DecodedMap map)>;

    explicit MapLoader(Done done, QObject* parent = nullptr);
    // Cancels what is pending and waits for every worker to end.
    ~MapLoader() override;

    // Starts loading the file at `path` (the file system's bytes); cancels a pending load.
    void Start(const std::string& path);
    // Cancels the pending load; its result is not delivered.
    void Cancel();

    bool Pending() const { return current_ != nullptr; }
    // Workers still running, the pending one and cancelled ones not yet ended.
    std::size_t Running() const { return jobs_.size(); }
    const std::string& PendingPath() const;
    // The share of the pending file read so far, 0 to 1 (0 when nothing is pending).
    double Progress() const;

    // Runs before the decode on the worker thread; for tests that hold a decode pending until
    // they let it go. Empty by default.
    std::function<void()> BeforeDecode;

  private:
    struct Job {
        std::string path;
        std::atomic<bool> cancelled{false};
        std::atomic<std::int64_t> bytesRead{0};
        std::int64_t size = 0;
        std::thread worker;
    };
    void Deliver(Job* job, MapCanvas::DecodedMap map);
    void Reap(Job* job);

    Done done_;
    Job* current_ = nullptr;
    std::vector<std::unique_ptr<Job>> jobs_;  // the current one and cancelled ones still running
};
