/*
 * Saves and reads a document's bytes with POSIX calls, reporting every failure as
 * std::runtime_error with a "what path: reason" message. save_file_bytes first uses resolve to
 * find the file a save replaces. It then writes the bytes through write_all into a mkstemp file in
 * that file's folder, gives it the old permission bits, flushes it and renames it over the target.
 * write_in_place is used only when no such file can be made. write_all goes through
 * save_write_hook whenever that hook is set.
 */
#include "app/core/filesave.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace qv {

// When set, write_all calls this instead of ::write, so a write can be made short or failing; when
// empty, the real write runs.
std::function<ssize_t(int, const void*, size_t)> save_write_hook;

namespace {

// Builds the message from the error number, e.g. "cannot write /tmp/a.json: No space left on
// device".
std::runtime_error failure(const std::string& what, const std::string& path, int err) {
    return std::runtime_error(what + " " + path + ": " + std::strerror(err));
}

void write_all(int fd, const std::string& bytes, const std::string& path) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        // A write may take fewer bytes than asked, so the loop resumes at done: 10 bytes taken out
        // of 25 leaves 15 for the next call.
        ssize_t n = save_write_hook ? save_write_hook(fd, bytes.data() + done, bytes.size() - done)
                                    : ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            // Interrupted by a signal before any byte was written: the same write is tried again.
            if (errno == EINTR) continue;
            throw failure("cannot write", path, errno);
        }
        // A write that takes nothing would loop forever, so it is reported as a full disk.
        if (n == 0) throw failure("cannot write", path, ENOSPC);
        done += static_cast<std::size_t>(n);
    }
}

// The file a save replaces: the target of a symbolic link, else the name itself.
std::string resolve(const std::string& path) {
    char buf[PATH_MAX];
    // realpath succeeds only when every link in the chain leads to an existing file; it then gives
    // that file's absolute name.
    if (::realpath(path.c_str(), buf)) return buf;
    // A dangling link names the file to be made; a plain new name stays as it is.
    struct stat st;
    // lstat examines the link itself rather than its target; readlink is given one byte less than
    // the buffer to leave room for the terminator it does not write.
    if (::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
        ssize_t n = ::readlink(path.c_str(), buf, sizeof buf - 1);
        if (n > 0) {
            buf[n] = '\0';
            std::string target(buf);
            if (target[0] == '/') return target;
            std::string::size_type slash = path.rfind('/');
            // A relative link target is read from the link's own folder: "docs/cur" pointing at
            // "v2.json" gives "docs/v2.json".
            return slash == std::string::npos ? target : path.substr(0, slash + 1) + target;
        }
    }
    return path;
}

void write_in_place(const std::string& path, const std::string& bytes) {
    // O_TRUNC empties the existing file before the first byte is written; the mode 0666 applies
    // only when the file is new and is reduced by the umask.
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) throw failure("cannot open", path, errno);
    try {
        write_all(fd, bytes, path);
    } catch (...) {
        ::close(fd);
        // The descriptor is closed before the write error is passed on, so it does not stay open.
        throw;
    }
    // close can report an error from a deferred write, so a failing close counts as a failed save.
    if (::close(fd) != 0) throw failure("cannot close", path, errno);
}

}  // namespace

std::string read_file_bytes(const std::string& path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) throw failure("cannot open", path, errno);
    std::string bytes;
    char buf[1 << 16];
    for (;;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR) continue;
            // Kept before close runs, because close may change errno.
            int err = errno;
            ::close(fd);
            throw failure("cannot read", path, err);
        }
        if (n == 0) break;
        bytes.append(buf, static_cast<std::size_t>(n));
    }
    if (::close(fd) != 0) throw failure("cannot close", path, errno);
    return bytes;
}

void save_file_bytes(const std::string& path, const std::string& bytes) {
    const std::string target = resolve(path);
    std::string::size_type slash = target.rfind('/');
    // The target's folder: no slash gives ".", "/a.json" gives "/", "docs/a.json" gives "docs".
    const std::string folder = slash == std::string::npos ? "." : (slash == 0 ? "/" : target.substr(0, slash));
    // The temporary file sits in the target's own folder so that rename stays on one file system;
    // the root folder gives "/.quorvix-save-XXXXXX" rather than a double slash.
    std::string tmp = (folder == "/" ? "" : folder) + "/.quorvix-save-XXXXXX";
    if (folder == ".") tmp = ".quorvix-save-XXXXXX";

    // mkstemp creates the file exclusively and writes the name it chose over the XXXXXX in tmp.
    int fd = ::mkstemp(tmp.data());
    if (fd < 0) {
        // A folder the user may not write can still hold a file the user may.
        write_in_place(target, bytes);
        return;
    }
    try {
        struct stat st;
        // The umask can only be read by setting it, so it is set to 0 and restored at once; a new
        // file then gets 0666 without the umask's bits, e.g. 0644 under umask 022.
        mode_t mode = 0666 & ~[] { mode_t m = ::umask(0); ::umask(m); return m; }();
        // An existing target passes on all its permission bits, including setuid, setgid and
        // sticky.
        if (::stat(target.c_str(), &st) == 0) mode = st.st_mode & 07777;
        if (::fchmod(fd, mode) != 0) throw failure("cannot set the permissions of", tmp, errno);
        write_all(fd, bytes, target);
        // Flushed before the rename, so the name never points at a file whose bytes are not yet on
        // disk.
        if (::fsync(fd) != 0) throw failure("cannot flush", target, errno);
        int rc = ::close(fd);
        // Marked closed before the result is checked, so the handler below does not close it a
        // second time.
        fd = -1;
        if (rc != 0) throw failure("cannot close", target, errno);
        // rename swaps the old file for the new one in a single step; because the target was
        // resolved, a symbolic link keeps pointing at the replaced file.
        if (::rename(tmp.c_str(), target.c_str()) != 0) throw failure("cannot replace", target, errno);
    } catch (...) {
        // On any failure the temporary file is removed and the target is left as it was.
        if (fd >= 0) ::close(fd);
        ::unlink(tmp.c_str());
        throw;
    }
}

}  // namespace qv
