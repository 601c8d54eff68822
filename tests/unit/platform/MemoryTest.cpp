// Freed heap memory is kept for the next operation instead of being faulted in again.

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <cstddef>
#include <memory>

#include "platform/Memory.h"

namespace {

long MinorFaults() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

// What one save or load does to the heap: a few megabytes allocated, written and freed.
void OneOperation() {
    constexpr std::size_t Size = 3 << 20;
    const std::unique_ptr<char[]> buffer(new char[Size]);
    for (std::size_t at = 0; at < Size; at += 4096) {
        buffer[at] = static_cast<char>(at);
    }
    asm volatile("" : : "r"(buffer.get()) : "memory");  // the writes must happen
}

TEST(Memory, AnOperationReusesTheHeapTheLastOneFreed) {
    if (!KeepFreedMemoryForReuse()) {
        GTEST_SKIP() << "this C library keeps its own counsel";
    }
    OneOperation();  // the heap grows to the operation's size once
    const long before = MinorFaults();
    for (int round = 0; round < 4; ++round) {
        OneOperation();
    }
    // Handed back after each round, the 768 pages would be faulted in again: some 3,000 faults.
    EXPECT_LT(MinorFaults() - before, 100);
}

}  // namespace
