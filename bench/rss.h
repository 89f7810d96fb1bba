// The process's resident memory now and at its peak, in kB, as the benchmarks print it.
#pragma once

#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>

namespace qvbench {

inline long peak_rss_kb() {
    struct rusage ru {};
    getrusage(RUSAGE_SELF, &ru);
    return ru.ru_maxrss;
}

// Resident now: what the process still holds after it has freed something, which the
// peak cannot show. -1 when the kernel does not say.
inline long current_rss_kb() {
    long pages = -1, resident = -1;
    FILE* f = std::fopen("/proc/self/statm", "r");
    if (!f) return -1;
    const bool read = std::fscanf(f, "%ld %ld", &pages, &resident) == 2;
    std::fclose(f);
    return read ? resident * (sysconf(_SC_PAGESIZE) / 1024) : -1;
}

}  // namespace qvbench
