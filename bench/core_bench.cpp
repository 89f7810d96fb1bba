// The reader, the writer and the model's edits on their own, one case per process so
// that the peak RSS printed belongs to that case alone.
//
//   qvbench_core read FILE RUNS
//   qvbench_core write-compact FILE RUNS OUT
//   qvbench_core write-indented FILE RUNS OUT
//   qvbench_core swap FILE RUNS          FILE an object: its middle member moved down
//                                        and back up, as Ctrl+Down and Ctrl+Up move it
//   qvbench_core kept FILE RUNS [LARGE]  LARGE read and freed RUNS times, then FILE read
//
// Prints "T <seconds>" for each run (swap: per exchange), "N <members>" (swap), "KEPT
// <resident kB>" (kept: with FILE still held), then "RSS <peak kB>".
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/files/fileread.h"
#include "app/model/document.h"
#include "app/model/json.h"
#include "bench/rss.h"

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
        std::fprintf(stderr, "usage: qvbench_core read|write-compact|write-indented|swap|kept FILE RUNS [OUT|LARGE]\n");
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
    } else if (mode == "swap") {
        qv::Value v = qv::parse(qv::read_file_bytes(argv[2]));
        qv::Object& members = v.as_object();
        const std::size_t middle = members.size() / 2;
        const std::string name((members.begin() + static_cast<std::ptrdiff_t>(middle))->first);
        // Each step is what a move key does to the model: the member found by its name,
        // then exchanged with its neighbour, down and up in turn.
        long long steps = 0;
        auto step = [&] {
            const std::size_t pos = static_cast<std::size_t>(members.find(name) - members.begin());
            qv::swap_members(members, steps % 2 ? pos - 1 : pos);
            ++steps;
        };
        // Whatever the first lookup or edit after a read sets up is not the exchange.
        step();
        step();
        for (int i = 0; i < runs; ++i) {
            // Batches that double until the run is long enough for the clock; the steps
            // come in pairs, so each run ends with the member back in its place.
            long long done = 0;
            const double t0 = now();
            double t1 = t0;
            for (long long batch = 2; t1 - t0 < 0.2; batch *= 2) {
                for (long long k = 0; k < batch; ++k) step();
                done += batch;
                t1 = now();
            }
            std::printf("T %.9f\n", (t1 - t0) / static_cast<double>(done));
            std::fflush(stdout);
        }
        if ((members.begin() + static_cast<std::ptrdiff_t>(middle))->first != name) {
            std::printf("NOTE the moved member is not back in its place\n");
        }
        std::printf("N %zu\n", members.size());
    } else if (mode == "kept") {
        for (int i = 0; argc >= 5 && i < runs; ++i) {
            const double t0 = now();
            qv::Value large = qv::parse(qv::read_file_bytes(argv[4]));
            std::printf("T %.6f\n", now() - t0);
        }
        const qv::Value v = qv::parse(qv::read_file_bytes(argv[2]));
        std::printf("KEPT %ld\n", qvbench::current_rss_kb());
    } else {
        std::fprintf(stderr, "qvbench_core: unknown mode %s\n", mode.c_str());
        return 2;
    }
    std::printf("RSS %ld\n", qvbench::peak_rss_kb());
    return 0;
}
