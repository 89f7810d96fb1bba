// The start's read: regular files and pipes to their end, nothing else, and never more
// than the limit, whatever the source.
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "app/files/fileread.h"

namespace fs = std::filesystem;

namespace {

class StartRead : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/quorvix-read-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    std::string file(const std::string& name) { return (dir / name).string(); }
    static void put(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

    fs::path dir;
};

// The errno value of the failed read, or 0 for another kind of failure; -1 when the
// read succeeded.
int failure(const std::string& path, std::size_t limit) {
    try {
        (void)qv::read_start_bytes(path, limit);
        return -1;
    } catch (const qv::FileError& e) {
        return e.err;
    } catch (const std::runtime_error&) {
        return 0;
    }
}

std::string pattern(std::size_t n) {
    std::string bytes(n, '\0');
    for (std::size_t k = 0; k < n; ++k) bytes[k] = static_cast<char>('a' + k * 7 % 26);
    return bytes;
}

// The read end of an unnamed pipe by the name a command line gives it.
std::string by_name(int fd) { return "/proc/self/fd/" + std::to_string(fd); }

}  // namespace

TEST_F(StartRead, RegularFilesUpToTheLimit) {
    struct Case {
        std::size_t size;
        std::size_t limit;
        bool read;
    };
    for (const Case& c : {Case{0, 10, true}, Case{10, 10, true}, Case{11, 10, false}, Case{300001, 300001, true},
                          Case{300001, 300000, false}}) {
        const std::string p = file("doc-" + std::to_string(c.size) + "-" + std::to_string(c.limit));
        const std::string bytes = pattern(c.size);
        put(p, bytes);
        if (c.read) {
            EXPECT_EQ(qv::read_start_bytes(p, c.limit), bytes) << c.size;
        } else {
            EXPECT_EQ(failure(p, c.limit), EFBIG) << c.size;
        }
    }
}

// Sized before it is read: a sparse file of 50 GB is refused without a byte read.
TEST_F(StartRead, AHugeSparseFileIsRefusedAtOnce) {
    const std::string p = file("huge.json");
    put(p, "");
    ASSERT_EQ(::truncate(p.c_str(), 50LL << 30), 0);
    EXPECT_EQ(failure(p, std::size_t(2147483646)), EFBIG);
}

TEST_F(StartRead, OtherKindsAreRefusedWithoutWaiting) {
    const std::string fifo = file("pipe.json");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    fs::create_directory(file("folder.json"));
    fs::create_symlink(fifo, file("to-pipe.json"));
    struct Case {
        std::string path;
        int err;  // 0: refused for its kind
    };
    for (const Case& c : {Case{fifo, 0}, Case{file("to-pipe.json"), 0}, Case{file("folder.json"), 0},
                          Case{"/dev/zero", 0}, Case{"/dev/null", 0}, Case{file("missing.json"), ENOENT},
                          Case{file("missing/doc.json"), ENOENT}}) {
        EXPECT_EQ(failure(c.path, 1 << 20), c.err) << c.path;
    }
    EXPECT_TRUE(fs::is_fifo(fifo));
}

// A pipe is read to its end, whether its writer is still writing, has finished, or
// wrote nothing before it finished.
TEST_F(StartRead, PipesAreReadToTheirEnd) {
    for (std::size_t n : {0, 5, 65536, 65537, 1000003}) {
        SCOPED_TRACE(n);
        const std::string bytes = pattern(n);
        for (bool writer_done : {true, false}) {
            int fds[2];
            ASSERT_EQ(::pipe(fds), 0);
            std::thread writer;
            auto write_all = [fds, bytes] {
                std::size_t done = 0;
                while (done < bytes.size()) {
                    ssize_t k = ::write(fds[1], bytes.data() + done, std::min<std::size_t>(bytes.size() - done, 4096));
                    if (k <= 0) break;
                    done += static_cast<std::size_t>(k);
                    if (done % 65536 == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
                }
                ::close(fds[1]);
            };
            if (writer_done && n <= 65536) {
                write_all();  // fits into the pipe: the writer is gone before the read
            } else {
                writer = std::thread(write_all);
            }
            EXPECT_EQ(qv::read_start_bytes(by_name(fds[0]), 1 << 21), bytes) << writer_done;
            if (writer.joinable()) writer.join();
            ::close(fds[0]);
        }
    }
}

// A writer that never ends: the read stops one byte past the limit and refuses.
TEST_F(StartRead, AnEndlessPipeStopsAtTheLimit) {
    // The writer's end comes as a failed write, not as a signal that ends the tests.
    struct sigaction ignore {}, old {};
    ignore.sa_handler = SIG_IGN;
    ASSERT_EQ(::sigaction(SIGPIPE, &ignore, &old), 0);
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    const int read_end = ::dup(fds[0]);
    std::thread writer([fds] {
        const std::string chunk(65536, ' ');
        while (::write(fds[1], chunk.data(), chunk.size()) > 0) {
        }
        ::close(fds[1]);
    });
    EXPECT_EQ(failure(by_name(fds[0]), 1 << 20), EFBIG);
    ::close(fds[0]);
    ::close(read_end);  // the writer's next write fails
    writer.join();
    ::sigaction(SIGPIPE, &old, nullptr);
}

// A named pipe with a writer waiting to be let in is read as any other.
TEST_F(StartRead, ANamedPipeWithAWriterIsRead) {
    const std::string fifo = file("pipe.json");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    std::thread writer([&] { std::ofstream(fifo, std::ios::binary) << "[1, 2]"; });
    // Until the writer's thread has reached its open, nothing writes to the pipe.
    std::string read;
    for (int attempt = 0; attempt < 500 && read.empty(); ++attempt) {
        try {
            read = qv::read_start_bytes(fifo, 100);
        } catch (const std::runtime_error&) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    EXPECT_EQ(read, "[1, 2]");
    writer.join();
}
