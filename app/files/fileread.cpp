// Reading document files as bytes, and the opening of regular files that the save
// shares.
#include "app/files/fileread.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "app/model/pages.h"

namespace qv {

namespace detail {

FileError::FileError(const std::string& what, const std::string& path, int err)
    : std::runtime_error(what + " " + path + ": " + std::strerror(err)), err(err) {}

Fd::~Fd() {
    if (fd_ >= 0) ::close(fd_);
}

int Fd::close() {
    int rc = ::close(fd_);
    fd_ = -1;
    return rc == 0 ? 0 : errno;
}

namespace {

std::runtime_error not_regular(const std::string& path) {
    return std::runtime_error("cannot open " + path + ": not a regular file");
}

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
    int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    return fd;
}

}  // namespace detail

std::string read_file_bytes(const std::string& path) {
    int raw = detail::open_regular(path, O_RDONLY);
    if (raw < 0) throw detail::FileError("cannot open", path, errno);
    detail::Fd fd(raw);
    // Read straight into the string, at the size the file has now and then in steps,
    // so that a large file's bytes are copied once, into pages advised for large
    // pages. A file that grows or shrinks meanwhile is read to its end all the same.
    std::string bytes;
    struct stat st;
    std::size_t want = 1 << 16;
    if (::fstat(fd.get(), &st) == 0 && st.st_size > 0) want = static_cast<std::size_t>(st.st_size) + 1;
    bytes.reserve(want);
    detail::advise_large_pages(bytes.data(), bytes.capacity());
    std::size_t have = 0;
    for (;;) {
        if (have == bytes.size()) bytes.resize(std::max(bytes.capacity(), have + (1 << 16)));
        ssize_t n = ::read(fd.get(), bytes.data() + have, bytes.size() - have);
        if (n < 0) {
            if (errno == EINTR) continue;
            throw detail::FileError("cannot read", path, errno);
        }
        if (n == 0) break;
        have += static_cast<std::size_t>(n);
    }
    bytes.resize(have);
    if (int err = fd.close()) throw detail::FileError("cannot close", path, err);
    return bytes;
}

}  // namespace qv
