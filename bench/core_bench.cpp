// The reader and the writer on their own, one case per process so that the peak
// RSS printed belongs to that case alone.
//
//   qvbench_core read FILE RUNS
//   qvbench_core write-compact FILE RUNS OUT
//   qvbench_core write-indented FILE RUNS OUT
//
// Prints "T <seconds>" for each run, then "RSS <peak kB>".
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/files/fileread.h"
#include "app/model/json.h"

namespace {

double now() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// A plain write, as the anchor's json.dump does: no flush to disk, so both sides
// measure the writer and not the disk.
void write_out(const std::string& path, const std::string& bytes) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f || std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size() || std::fclose(f) != 0) {
        std::perror(path.c_str());
        std::exit(1);
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: qvbench_core read|write-compact|write-indented FILE RUNS [OUT]\n");
        return 2;
    }
    const std::string mode = argv[1];
    const int runs = std::atoi(argv[3]);
    if (mode == "read") {
        for (int i = 0; i < runs; ++i) {
            const double t0 = now();
            // Reading the file is part of the case, as json.load reads its file.
            qv::Value v = qv::parse(qv::read_file_bytes(argv[2]));
            const double t1 = now();
            std::printf("T %.6f\n", t1 - t0);
            std::fflush(stdout);
        }
    } else if ((mode == "write-compact" || mode == "write-indented") && argc >= 5) {
        const qv::Value v = qv::parse(qv::read_file_bytes(argv[2]));
        for (int i = 0; i < runs; ++i) {
            const double t0 = now();
            write_out(argv[4], mode == "write-compact" ? qv::write_compact(v) : qv::write_indented(v, 2));
            const double t1 = now();
            std::printf("T %.6f\n", t1 - t0);
            std::fflush(stdout);
        }
    } else {
        std::fprintf(stderr, "qvbench_core: unknown mode %s\n", mode.c_str());
        return 2;
    }
    struct rusage ru {};
    getrusage(RUSAGE_SELF, &ru);
    std::printf("RSS %ld\n", ru.ru_maxrss);
    return 0;
}
