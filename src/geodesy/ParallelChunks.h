#pragma once
// Work split over a few threads, for the loops a drag repeats every frame (moving an outline,
// resampling its pixels), whose items are independent.

#include <cstddef>
#include <functional>

// Calls `work(begin, end)` on consecutive chunks that together cover 0..count, each at least
// `smallest` items, on up to four threads (the calling one included), and returns once all are
// done. An exception thrown by a chunk ends the program, so `work` must not throw.
void ForEachChunk(std::size_t count, std::size_t smallest,
                  const std::function<void(std::size_t, std::size_t)>& work);
