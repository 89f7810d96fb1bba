// Writing document files as bytes; a save leaves the old bytes or the new ones.
#include "app/files/filesave.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <random>
#include <stdexcept>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include "app/files/fileread.h"

namespace qv {

std::function<ssize_t(int, const void*, size_t)> save_write_hook;
std::function<int(SaveStep)> save_fault_hook;

namespace {

using detail::Fd;
using detail::open_regular;

int injected(SaveStep step) { return save_fault_hook ? save_fault_hook(step) : 0; }

bool no_room(int err) { return err == ENOSPC || err == EDQUOT; }

// A new file beside the target; removed when it goes out of scope unless kept.
class TempFile {
public:
    TempFile(std::string name, int fd) : name_(std::move(name)), fd_(fd) {}
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;
    ~TempFile() {
        if (!kept_) ::unlink(name_.c_str());
    }
    const std::string& name() const { return name_; }
    Fd& fd() { return fd_; }
    void keep() { kept_ = true; }

private:
    std::string name_;
    Fd fd_;
    bool kept_ = false;
};

void write_all(int fd, const char* data, std::size_t size, const std::string& path) {
    std::size_t done = 0;
    while (done < size) {
        ssize_t n = save_write_hook ? save_write_hook(fd, data + done, size - done)
                                    : ::write(fd, data + done, size - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            throw FileError("cannot write", path, errno);
        }
        if (n == 0) throw FileError("cannot write", path, ENOSPC);
        done += static_cast<std::size_t>(n);
    }
}

void flush(int fd, const std::string& path) {
    int err = injected(SaveStep::flush);
    if (err == 0 && ::fsync(fd) != 0) err = errno;
    if (err != 0) throw FileError("cannot flush", path, err);
}

void seek(int fd, off_t offset, const std::string& path) {
    if (::lseek(fd, offset, SEEK_SET) < 0) throw FileError("cannot write", path, errno);
}

// The file a save replaces: the end of a chain of symbolic links, else the name
// itself. A dangling link names the file to be made.
std::string resolve(const std::string& path) {
    char buf[PATH_MAX];
    if (::realpath(path.c_str(), buf)) return buf;
    std::string current = path;
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st;
        if (::lstat(current.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) break;
        ssize_t n = ::readlink(current.c_str(), buf, sizeof buf - 1);
        if (n <= 0) break;
        std::string target(buf, static_cast<std::size_t>(n));
        std::string::size_type slash = current.rfind('/');
        if (target[0] != '/' && slash != std::string::npos) target = current.substr(0, slash + 1) + target;
        current = target;
    }
    return current;
}

// Where a temporary file beside `target` is named: its folder with a trailing slash,
// or nothing for a name in the working directory.
std::string folder_prefix(const std::string& target) {
    std::string::size_type slash = target.rfind('/');
    return slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
}

// A new, empty file beside `target` that nobody else has opened; -1 with errno set
// when the folder takes none.
int make_temp(const std::string& target, mode_t mode, std::string& name) {
    if (int err = injected(SaveStep::create)) {
        errno = err;
        return -1;
    }
    static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    thread_local std::mt19937_64 random(std::random_device{}() ^
                                        static_cast<std::uint64_t>(
                                            std::chrono::steady_clock::now().time_since_epoch().count()) ^
                                        static_cast<std::uint64_t>(::getpid()));
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string suffix;
        for (int i = 0; i < 8; ++i) suffix += letters[random() % (sizeof letters - 1)];
        name = folder_prefix(target) + ".quorvix-save-" + suffix;
        int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOCTTY | O_CLOEXEC, mode);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    errno = EEXIST;
    return -1;
}

// Renames without replacing a file that appeared in the meantime, where the file
// system can tell; 0 or the errno value.
int rename_new(const std::string& from, const std::string& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) return errno;
    return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

void create_new(const std::string& target, const std::string& bytes) {
    std::string name;
    // The mode a new file gets from the umask and the folder's default permissions.
    int fd = make_temp(target, 0666, name);
    if (fd < 0) throw FileError("cannot create", target, errno);
    TempFile temp(name, fd);
    write_all(fd, bytes.data(), bytes.size(), target);
    flush(fd, target);
    if (int err = temp.fd().close()) throw FileError("cannot write", target, err);
    int err = injected(SaveStep::rename);
    if (err == 0) err = rename_new(name, target);
    if (err != 0) throw FileError("cannot create", target, err);
    temp.keep();
}

// A rename puts a new file in the old one's place: only where the old one has no
// second name and no extended attributes (access lists, labels) that the new one
// would lack. Owner, group and mode are given to the new file before it is written.
bool rename_keeps_the_file(int fd, const struct stat& st) {
    if (st.st_nlink != 1) return false;
    ssize_t attributes = ::flistxattr(fd, nullptr, 0);
    return attributes <= 0;
}

// Writes the bytes into a new file beside `target` and renames it over it. False,
// with nothing changed and no file left, where the folder takes no new file or no
// rename, the owner cannot be given, or there is no room for the second copy: the
// file is then written in place. Throws on any other failure.
bool replace_by_rename(const std::string& target, const struct stat& st, const std::string& bytes) {
    std::string name;
    int fd = make_temp(target, 0600, name);
    if (fd < 0) return false;
    TempFile temp(name, fd);
    struct stat own;
    if (::fstat(fd, &own) != 0) return false;
    if ((own.st_uid != st.st_uid || own.st_gid != st.st_gid) && ::fchown(fd, st.st_uid, st.st_gid) != 0) {
        return false;
    }
    // After the owner, which clears the set-user and set-group bits.
    if (::fchmod(fd, st.st_mode & 07777) != 0) return false;
    try {
        write_all(fd, bytes.data(), bytes.size(), target);
        flush(fd, target);
        if (int err = temp.fd().close()) throw FileError("cannot write", target, err);
    } catch (const FileError& e) {
        if (no_room(e.err)) return false;
        throw;
    }
    int err = injected(SaveStep::rename);
    if (err == 0 && ::rename(name.c_str(), target.c_str()) != 0) err = errno;
    // A sticky folder lets only the file's owner replace it.
    if (err == EPERM || err == EACCES || err == EBUSY) return false;
    if (err != 0) throw FileError("cannot replace", target, err);
    temp.keep();
    return true;
}

void set_size(int fd, off_t size) {
    struct stat st;
    if (::fstat(fd, &st) == 0 && st.st_size != size) (void)::ftruncate(fd, size);
}

// Makes sure the file can hold `bytes` before anything of it is overwritten, so that
// running out of room refuses the save instead of cutting the file off. Throws with
// the file as it was.
void secure_room(int fd, off_t old_size, const std::string& bytes, const std::string& target) {
    const off_t new_size = static_cast<off_t>(bytes.size());
    if (new_size == 0) return;
    int err = injected(SaveStep::allocate);
    if (err == 0) err = ::posix_fallocate(fd, 0, new_size);
    if (err == 0) return;
    // The C library's stand-in for a file system without allocation may have grown
    // the file with zeros before it gave up.
    set_size(fd, old_size);
    if (err != EOPNOTSUPP && err != ENOSYS && err != EINVAL && err != EBADF) {
        throw FileError("no room to save", target, err);
    }
    // No way to reserve blocks here: the part beyond the old end is written first,
    // which only adds to the file, so that lacking room leaves the old bytes alone.
    if (new_size <= old_size) return;
    try {
        seek(fd, old_size, target);
        write_all(fd, bytes.data() + old_size, static_cast<std::size_t>(new_size - old_size), target);
    } catch (...) {
        set_size(fd, old_size);
        throw;
    }
}

// The file's current content, for putting it back; nothing when it cannot be read.
bool read_back(int fd, std::string& out) {
    char buf[1 << 16];
    off_t offset = 0;
    for (;;) {
        ssize_t n = ::pread(fd, buf, sizeof buf, offset);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (n == 0) return true;
        out.append(buf, static_cast<std::size_t>(n));
        offset += n;
    }
}

void put_back(int fd, const std::string* old, off_t old_size) {
    if (old) {
        std::size_t done = 0;
        while (done < old->size()) {
            ssize_t n = ::pwrite(fd, old->data() + done, old->size() - done, static_cast<off_t>(done));
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            done += static_cast<std::size_t>(n);
        }
    }
    set_size(fd, old_size);
    (void)::fsync(fd);
}

void write_in_place(int fd, bool readable, off_t old_size, const std::string& bytes, const std::string& target) {
    std::string old;
    const bool have_old = readable && read_back(fd, old);
    secure_room(fd, old_size, bytes, target);
    try {
        seek(fd, 0, target);
        write_all(fd, bytes.data(), bytes.size(), target);
        if (::ftruncate(fd, static_cast<off_t>(bytes.size())) != 0) throw FileError("cannot write", target, errno);
        flush(fd, target);
    } catch (...) {
        put_back(fd, have_old ? &old : nullptr, old_size);
        throw;
    }
}

}  // namespace

void save_file_bytes(const std::string& path, const std::string& bytes) {
    const std::string target = resolve(path);
    struct stat st;
    if (::stat(target.c_str(), &st) != 0) {
        if (errno != ENOENT) throw FileError("cannot open", target, errno);
        create_new(target, bytes);
        return;
    }
    // Opening for writing is the check of the user's right to write the file. Reading
    // it as well lets a failed write put the old bytes back.
    bool readable = true;
    int raw = open_regular(target, O_RDWR);
    if (raw < 0 && errno == EACCES) {
        readable = false;
        raw = open_regular(target, O_WRONLY);
    }
    if (raw < 0) throw FileError("cannot open", target, errno);
    Fd fd(raw);
    if (::fstat(fd.get(), &st) != 0) throw FileError("cannot open", target, errno);
    if (rename_keeps_the_file(fd.get(), st) && replace_by_rename(target, st, bytes)) return;
    write_in_place(fd.get(), readable, st.st_size, bytes, target);
    if (int err = fd.close()) throw FileError("cannot close", target, err);
}

}  // namespace qv
