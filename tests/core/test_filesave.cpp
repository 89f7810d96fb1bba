#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

#include "app/core/filesave.h"

namespace fs = std::filesystem;

namespace {

class FileSave : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/quorvix-save-XXXXXX";
        dir = mkdtemp(tmpl);
    }
    void TearDown() override {
        qv::save_write_hook = nullptr;
        fs::remove_all(dir);
    }
    std::string file(const std::string& name) { return (dir / name).string(); }
    static std::string content(const std::string& path) { return qv::read_file_bytes(path); }
    static void put(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }
    std::size_t entries() { return std::distance(fs::directory_iterator(dir), fs::directory_iterator()); }
    fs::path dir;
};

}  // namespace

TEST_F(FileSave, ReplacesContentAndKeepsPermissions) {
    std::string p = file("doc.json");
    put(p, "old content that is longer");
    ::chmod(p.c_str(), 0640);
    qv::save_file_bytes(p, "[1]");
    EXPECT_EQ(content(p), "[1]");
    struct stat st;
    ASSERT_EQ(::stat(p.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(entries(), 1u);  // no temporary file left behind
}

TEST_F(FileSave, CreatesANewFile) {
    std::string p = file("new.json");
    qv::save_file_bytes(p, "{}");
    EXPECT_EQ(content(p), "{}");
}

TEST_F(FileSave, FollowsASymbolicLink) {
    std::string target = file("target.json");
    std::string link = file("link.json");
    put(target, "old");
    fs::create_symlink(target, link);
    qv::save_file_bytes(link, "true");
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(content(target), "true");
}

TEST_F(FileSave, AFailedWriteLeavesTheOldFileIntact) {
    std::string p = file("doc.json");
    put(p, "{\"keep\": 1}");
    int calls = 0;
    // The first chunk goes through, then the disk is full.
    qv::save_write_hook = [&](int fd, const void* buf, size_t n) -> ssize_t {
        if (calls++ == 0) return ::write(fd, buf, n / 2);
        errno = ENOSPC;
        return -1;
    };
    EXPECT_THROW(qv::save_file_bytes(p, std::string(1000, 'x')), std::runtime_error);
    EXPECT_EQ(content(p), "{\"keep\": 1}");
    EXPECT_EQ(entries(), 1u);
}

TEST_F(FileSave, ReadingAMissingFileFails) {
    EXPECT_THROW(qv::read_file_bytes(file("missing.json")), std::runtime_error);
}
