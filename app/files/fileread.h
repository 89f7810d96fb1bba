// Reading document files as bytes, and the file access that reading and saving
// share: only regular files are opened, never a device or a folder, and a pipe only
// where the start is given one by name. No dependency on the GUI toolkit.
#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>

namespace qv {

// A failure with the errno value that caused it, so that the save can tell a folder
// or a disk that lacks room from a file that cannot be written at all, and the start
// a name that names nothing from a file it could not read.
class FileError : public std::runtime_error {
public:
    FileError(const std::string& what, const std::string& path, int err);
    // A failure that no errno value names (err 0), with its own reason.
    FileError(const std::string& what, const std::string& path, const std::string& reason);
    int err;
    // The cause in plain words for the user: "Permission denied", "Not a regular file".
    // An errno value's text is in the encoding of the C library's locale.
    std::string reason;
};

// The whole content of the regular file `path` (a symbolic link to one counts).
// Anything else is refused without being read or waited for: a pipe would block,
// a device may never end. Throws std::runtime_error when the file cannot be read.
std::string read_file_bytes(const std::string& path);

// The whole content of `path` for the start: a regular file as above, or a pipe read
// to its end, as a command line hands one over (/dev/stdin fed by a pipe, a process
// substitution, a named pipe). A pipe that nothing writes to is refused at once
// rather than waited for; an empty pipe whose writer has finished gives nothing. A
// device, a folder or a socket is refused without being read. More than `limit` bytes
// are refused: a regular file before anything is read, a pipe as soon as it gives
// more, so that neither takes more memory than that. Throws FileError, with ENOENT
// when nothing has that name, or std::runtime_error for a name of another kind.
std::string read_start_bytes(const std::string& path, std::size_t limit);

namespace detail {

class Fd {
public:
    explicit Fd(int fd) : fd_(fd) {}
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    ~Fd();
    int get() const { return fd_; }
    // Closes now; the errno value of a failed close, else 0.
    int close();

private:
    int fd_;
};

// Opens an existing regular file for reading or writing without waiting: a pipe
// would block the open, and a terminal would become the controlling one. The type is
// looked at by name first, so that no device is opened at all, and once more on the
// open file, in case the name changed in between. -1 with errno set when the open
// fails; throws when the file is not a regular one.
int open_regular(const std::string& path, int access);

}  // namespace detail

}  // namespace qv
