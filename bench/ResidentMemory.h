#pragma once
// The process's resident memory, for the benchmarks that report what a map costs at its peak.

#include <cstring>
#include <fstream>
#include <string>

// The process's resident memory now ("VmRSS:"), or its peak since the last ResetPeakResident
// ("VmHWM:"), in bytes.
inline double ResidentBytes(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(field, 0) == 0) {
            return std::stod(line.substr(std::strlen(field))) * 1024;
        }
    }
    return 0;
}

// Starts a new peak: the kernel sets VmHWM back to the resident memory now.
inline void ResetPeakResident() {
    std::ofstream("/proc/self/clear_refs") << "5";
}
