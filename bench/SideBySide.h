#pragma once
// Measuring an operation beside the floor it is judged against, in the same run: a timed
// iteration is followed (outside the timing) by a plain replacement of a file with the same
// bytes, written, flushed to disk, renamed into place and its folder flushed, so both see the
// same machine at the same moment. Each plain write is paired with the operation timed just
// before it. The benchmark reports the operation's time (manual timing) and, as counters, the
// plain write's median and the median of the per-pair ratios.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "platform/AtomicFile.h"

class SideBySide {
  public:
    using Clock = std::chrono::steady_clock;

    // `folder` ends with "/"; the plain write goes to a file of its own there.
    explicit SideBySide(std::string folder) : folder_(std::move(folder)) {}

    // Times `operation` as the iteration's time.
    template <typename Operation>
    void Time(benchmark::State& state, Operation&& operation) {
        state.SetIterationTime(Record(operation));
    }

    // Times `operation` for this measure's median only; returns the seconds it took.
    template <typename Operation>
    double Record(Operation&& operation) {
        const auto start = Clock::now();
        operation();
        const std::chrono::duration<double> took = Clock::now() - start;
        ours_.push_back(took.count());
        oursTotal_ += took.count();
        return took.count();
    }

    // Whether to sample the plain write after this iteration: while its samples have taken less
    // time than the operation's, so that they spread over the whole run; an operation of
    // microseconds, which runs far more iterations, gets a few dozen.
    bool WantsPlainWrite() const {
        return plain_.size() < kPlainSamples || plainTotal_ < oursTotal_;
    }

    // Times a plain write + fsync + rename + folder fsync of `bytes`, the floor of a durable
    // save of them, and pairs it with the operation timed last. A folder flush that the
    // operation may have left running in the background is waited for first (untimed), so
    // that it does not slow the plain write down and so shrink the ratio.
    void TimePlainWrite(benchmark::State& state, const std::string& bytes) {
        const std::string temporary = folder_ + "plain.tmp";
        const std::string target = folder_ + "plain.ini";
        const auto start = Clock::now();
        const int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        bool ok = fd >= 0 &&
                  write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size()) &&
                  fsync(fd) == 0;
        if (fd >= 0) {
            close(fd);
        }
        ok = ok && std::rename(temporary.c_str(), target.c_str()) == 0;
        const int folder = ok ? open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC) : -1;
        ok = ok && folder >= 0 && fsync(folder) == 0;
        if (folder >= 0) {
            close(folder);
        }
        if (!ok) {
            state.SkipWithError("the plain write failed");
        }
        const std::chrono::duration<double> took = Clock::now() - start;
        plain_.push_back(took.count());
        plainTotal_ += took.count();
        if (!ours_.empty()) {
            ratios_.push_back(ours_.back() / took.count());
        }
    }

    // Sets the counters: plain_ms, the plain write's median, and x_plain, the median of the
    // ratios of each operation to the plain write paired with it.
    void Report(benchmark::State& state) {
        if (plain_.empty()) {
            return;
        }
        state.counters["plain_ms"] = Median(plain_) * 1e3;
        if (!ratios_.empty()) {
            state.counters["x_plain"] = Median(ratios_);
        }
    }

    const std::vector<double>& Ours() const { return ours_; }

    // The median of a[i] / b[i]: two measures taken in turn, paired run by run.
    static double MedianRatio(const std::vector<double>& a, const std::vector<double>& b) {
        std::vector<double> ratios;
        for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i) {
            ratios.push_back(a[i] / b[i]);
        }
        return ratios.empty() ? 0 : Median(ratios);
    }

    static double Median(std::vector<double> values) {
        std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
        return values[values.size() / 2];
    }

    // Writes `bytes` over the file in place and flushes them to disk, so that no write of a
    // benchmark's set-up is still pending when the timed operation runs (its flush would land
    // in the operation's time, and in no other's).
    static void WriteFileBytes(const std::string& path, const std::string& bytes) {
        std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
        if (const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC); fd >= 0) {
            fsync(fd);
            close(fd);
        }
    }

    static std::string FileBytes(const std::string& path) {
        std::ifstream in(path, std::ios::binary | std::ios::ate);
        std::string bytes(static_cast<std::size_t>(std::max<std::streamoff>(in.tellg(), 0)), '\0');
        in.seekg(0);
        in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        return bytes;
    }

  private:
    static constexpr std::size_t kPlainSamples = 20;
    std::string folder_;
    std::vector<double> ours_;
    std::vector<double> plain_;
    std::vector<double> ratios_;  // each paired operation over its plain write
    double oursTotal_ = 0;        // seconds
    double plainTotal_ = 0;
};
