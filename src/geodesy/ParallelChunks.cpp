/*
 * Divides an index range into chunks, runs the first on the calling thread and hands the others to
 * helper threads.
 */
#include "geodesy/ParallelChunks.h"

#include <algorithm>
#include <thread>
#include <vector>

namespace {
// The machine is shared with the rest of the desktop; four threads bring a frame within budget.
constexpr std::size_t MostThreads = 4;
}  // namespace

void ForEachChunk(std::size_t count, std::size_t smallest,
                  const std::function<void(std::size_t, std::size_t)>& work) {
    const std::size_t hardware = std::max<std::size_t>(1, std::thread::hardware_concurrency());
    const std::size_t threads = std::clamp<std::size_t>(count / std::max<std::size_t>(1, smallest),
                                                        1, std::min(MostThreads, hardware));
    // Rounded up so that no item is left over: 10000 items on 3 threads give chunks of 3334, 3334
    // and 3332.
    const std::size_t chunk = (count + threads - 1) / threads;
    std::vector<std::jthread> helpers;
    for (std::size_t t = 1; t < threads; ++t) {
        const std::size_t begin = std::min(count, t * chunk);
        const std::size_t end = std::min(count, begin + chunk);
        helpers.emplace_back([&work, begin, end] { work(begin, end); });
    }
    // The helpers join when their vector is destroyed, so the borrowed `work` outlives them.
    work(0, std::min(count, chunk));
}
