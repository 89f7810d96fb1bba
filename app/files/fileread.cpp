// Reading document files as bytes, and the opening of regular files that the save
// shares.
#include "app/files/fileread.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include "app/model/pages.h"

namespace qv {

FileError::FileError(const std::string& what, const std::string& path, int err)
    : FileError(what, path, std::string(std::strerror(err))) {
    this->err = err;  // the delegated constructor set 0
}

FileError::FileError(const std::string& what, const std::string& path, const std::string& reason)
    : std::runtime_error(what + " " + path + ": " + reason), err(0), reason(reason) {}

namespace {

// Opened without waiting, a file is then read as any other.
void set_blocking(int fd) {
    int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
}

}  // namespace

namespace detail {

Fd::~Fd() {
    if (fd_ >= 0) ::close(fd_);
}

int Fd::close() {
    int rc = ::close(fd_);
    fd_ = -1;
    return rc == 0 ? 0 : errno;
}

namespace {

FileError not_regular(const std::string& path) { return FileError("cannot open", path, "Not a regular file"); }

}  // namespace

int open_regular(const std::string& path, int access) {
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) return -1;
    if (!S_ISREG(st.st_mode)) throw not_regular(path);
    int fd = ::open(path.c_str(), access | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return -1;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        throw not_regular(path);
    }
    set_blocking(fd);
    return fd;
}

}  // namespace detail

namespace {

// Reads `fd` to its end after the `have` bytes already in `bytes`. Read straight into
// the string, at the size the file has now and then in steps, so that a large file's
// bytes are copied once, into pages advised for large pages. A file that grows or
// shrinks meanwhile is read to its end all the same, and the string never grows
// beyond one byte past `limit`: that byte is the sign that there is more.
void read_rest(int fd, std::string& bytes, std::size_t have, std::size_t limit, const std::string& path) {
    const std::size_t most = limit == std::string::npos ? limit : limit + 1;
    struct stat st;
    std::size_t want = have + (1 << 16);
    if (::fstat(fd, &st) == 0 && st.st_size > 0) want = std::max(have, static_cast<std::size_t>(st.st_size)) + 1;
    want = std::min(want, most);
    if (want > bytes.capacity()) {
        bytes.reserve(want);
        detail::advise_large_pages(bytes.data(), bytes.capacity());
    }
    for (;;) {
        if (have == bytes.size()) {
            if (have >= most) throw FileError("cannot read", path, EFBIG);
            bytes.resize(std::min(most, std::max(bytes.capacity(), have + (1 << 16))));
        }
        ssize_t n = ::read(fd, bytes.data() + have, bytes.size() - have);
        if (n < 0) {
            if (errno == EINTR) continue;
            throw FileError("cannot read", path, errno);
        }
        if (n == 0) break;
        have += static_cast<std::size_t>(n);
    }
    bytes.resize(have);
}

// A pipe of the kernel's own, as a process substitution or a shell's pipe into
// standard input hands over, rather than one with a name in a folder.
bool is_unnamed_pipe(int fd) {
    struct statfs fs;
    return ::fstatfs(fd, &fs) == 0 && fs.f_type == PIPEFS_MAGIC;
}

// The pipe's first bytes, without waiting for a writer that does not exist: opened
// without blocking, a pipe with no writer reads as its end at once, while one whose
// writer has not written yet has no bytes to give.
std::size_t read_pipe_start(int fd, std::string& bytes, std::size_t limit, const std::string& path) {
    bytes.resize(std::min<std::size_t>(1 << 16, limit == 0 ? 1 : limit + 1));
    for (;;) {
        ssize_t n = ::read(fd, bytes.data(), bytes.size());
        if (n > 0) return static_cast<std::size_t>(n);
        if (n == 0) {
            // A named pipe that nobody writes to: a reader would wait for a writer
            // that may never come.
            if (!is_unnamed_pipe(fd)) throw std::runtime_error("cannot read " + path + ": nothing writes to the pipe");
            return 0;
        }
        if (errno == EINTR) continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK) return 0;
        throw FileError("cannot read", path, errno);
    }
}

}  // namespace

std::string read_file_bytes(const std::string& path) {
    int raw = detail::open_regular(path, O_RDONLY);
    if (raw < 0) throw FileError("cannot open", path, errno);
    detail::Fd fd(raw);
    std::string bytes;
    read_rest(fd.get(), bytes, 0, std::string::npos, path);
    if (int err = fd.close()) throw FileError("cannot close", path, err);
    return bytes;
}

std::string read_start_bytes(const std::string& path, std::size_t limit) {
    // The type and the size are looked at by name first, so that no device is opened
    // and nothing of a file too large is read, and once more on the open file, in
    // case the name changed in between.
    auto check = [&](const struct stat& st) {
        if (!S_ISREG(st.st_mode) && !S_ISFIFO(st.st_mode)) {
            throw std::runtime_error("cannot open " + path + ": neither a regular file nor a pipe");
        }
        if (S_ISREG(st.st_mode) && static_cast<std::uintmax_t>(st.st_size) > limit) {
            throw FileError("cannot read", path, EFBIG);
        }
    };
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) throw FileError("cannot open", path, errno);
    check(st);
    int raw = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (raw < 0) throw FileError("cannot open", path, errno);
    detail::Fd fd(raw);
    if (::fstat(fd.get(), &st) != 0) throw FileError("cannot open", path, errno);
    check(st);
    std::string bytes;
    std::size_t have = 0;
    if (S_ISFIFO(st.st_mode)) have = read_pipe_start(fd.get(), bytes, limit, path);
    set_blocking(fd.get());
    read_rest(fd.get(), bytes, have, limit, path);
    if (int err = fd.close()) throw FileError("cannot close", path, err);
    return bytes;
}

}  // namespace qv
