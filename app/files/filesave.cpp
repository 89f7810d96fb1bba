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
#include <optional>
#include <random>
#include <stdexcept>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <vector>

#include "app/files/fileread.h"

namespace qv {

std::function<ssize_t(int, const void*, size_t)> save_write_hook;
std::function<int(SaveStep)> save_fault_hook;

namespace {

using detail::Fd;
using detail::open_regular;

int injected(SaveStep step) { return save_fault_hook ? save_fault_hook(step) : 0; }

bool no_room(int err) { return err == ENOSPC || err == EDQUOT; }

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

// A name beside `target` that is unlikely to be taken.
std::string temp_name(const std::string& target) {
    static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    thread_local std::mt19937_64 random(std::random_device{}() ^
                                        static_cast<std::uint64_t>(
                                            std::chrono::steady_clock::now().time_since_epoch().count()) ^
                                        static_cast<std::uint64_t>(::getpid()));
    std::string suffix;
    for (int i = 0; i < 8; ++i) suffix += letters[random() % (sizeof letters - 1)];
    return folder_prefix(target) + ".quorvix-save-" + suffix;
}

// Gives the unnamed file `fd` the name `name`, which must be free; 0 or the errno
// value. Linking a descriptor directly needs a privilege that the name under /proc
// does not.
int link_unnamed(int fd, const std::string& name) {
    if (::linkat(fd, "", AT_FDCWD, name.c_str(), AT_EMPTY_PATH) == 0) return 0;
    if (errno == EEXIST) return errno;
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    return ::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0 ? 0 : errno;
}

// Renames without replacing a file that appeared in the meantime, where the file
// system can tell; 0 or the errno value.
int rename_new(const std::string& from, const std::string& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) return errno;
    return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

// A new file beside the target that nobody else has opened. Where the file system
// offers it, the file has no name until it is complete, so that a process killed
// while writing it leaves nothing behind; elsewhere it has a temporary name, which is
// removed when it goes out of scope unless the file was put in place.
class NewFile {
public:
    enum class Kind { unnamed, named };

    NewFile() = default;
    NewFile(const NewFile&) = delete;
    NewFile& operator=(const NewFile&) = delete;
    ~NewFile() {
        if (!name_.empty() && !placed_) ::unlink(name_.c_str());
    }

    // False with errno set when the folder takes no new file of that kind. A file
    // system without unnamed files refuses one with EOPNOTSUPP, EISDIR or EINVAL.
    bool make(Kind kind, const std::string& target, mode_t mode) {
        kind_ = kind;
        int err = kind == Kind::unnamed ? injected(SaveStep::unnamed) : 0;
        if (err == 0) err = injected(SaveStep::create);
        if (err != 0) {
            errno = err;
            return false;
        }
        if (kind == Kind::unnamed) {
            const std::string prefix = folder_prefix(target);
            const std::string folder = prefix.empty() ? "." : prefix;
            int fd = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_NOCTTY | O_CLOEXEC, mode);
            if (fd < 0) return false;
            fd_.emplace(fd);
            return true;
        }
        for (int attempt = 0; attempt < 100; ++attempt) {
            std::string name = temp_name(target);
            int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOCTTY | O_CLOEXEC, mode);
            if (fd >= 0) {
                fd_.emplace(fd);
                name_ = std::move(name);
                return true;
            }
            if (errno != EEXIST) return false;
        }
        errno = EEXIST;
        return false;
    }

    static bool unnamed_refused(int err) { return err == EOPNOTSUPP || err == EISDIR || err == EINVAL; }

    int fd() const { return fd_->get(); }

    // Closes a named file once its bytes are flushed, so that a file system that reports
    // write errors only at the close does so before the file is put in place. An
    // unnamed file stays open to be linked; its bytes are flushed already. 0 or the
    // errno value.
    int finish() { return kind_ == Kind::named ? fd_->close() : 0; }

    // Puts the finished file at `target`, where no file may have appeared meanwhile.
    // An unnamed file is linked there directly: it never has another name. 0 or the
    // errno value; `link_failed` tells that an unnamed file could not be linked.
    int place_new(const std::string& target, bool& link_failed) {
        link_failed = false;
        int err = injected(kind_ == Kind::named ? SaveStep::rename : SaveStep::link);
        if (err == 0) err = kind_ == Kind::named ? rename_new(name_, target) : link_unnamed(fd(), target);
        if (err == 0) placed_ = true;
        link_failed = kind_ == Kind::unnamed && err != 0 && err != EEXIST;
        return err;
    }

    // Puts the finished file in the place of `target`. A link cannot replace a name, so
    // an unnamed file is first linked to a temporary name and renamed at once: a kill
    // between those two calls is the one moment that leaves a file behind, the complete
    // new one under that name. 0 or the errno value, as for place_new.
    int replace(const std::string& target, bool& link_failed) {
        link_failed = false;
        if (kind_ == Kind::unnamed) {
            int err = injected(SaveStep::link);
            for (int attempt = 0; err == 0 && attempt < 100; ++attempt) {
                std::string name = temp_name(target);
                err = link_unnamed(fd(), name);
                if (err == 0) name_ = std::move(name);
                if (err != EEXIST) break;
            }
            if (err != 0) {
                link_failed = true;
                return err;
            }
        }
        int err = injected(SaveStep::rename);
        if (err == 0 && ::rename(name_.c_str(), target.c_str()) != 0) err = errno;
        if (err == 0) placed_ = true;
        return err;
    }

private:
    Kind kind_ = Kind::named;
    std::optional<Fd> fd_;
    std::string name_;
    bool placed_ = false;
};

void create_new_as(NewFile::Kind kind, const std::string& target, const std::string& bytes) {
    NewFile file;
    // The mode a new file gets from the umask and the folder's default permissions.
    if (!file.make(kind, target, 0666)) {
        if (kind == NewFile::Kind::unnamed && NewFile::unnamed_refused(errno)) {
            return create_new_as(NewFile::Kind::named, target, bytes);
        }
        throw FileError("cannot create", target, errno);
    }
    write_all(file.fd(), bytes.data(), bytes.size(), target);
    flush(file.fd(), target);
    if (int err = file.finish()) throw FileError("cannot write", target, err);
    bool link_failed = false;
    if (int err = file.place_new(target, link_failed)) {
        if (link_failed) return create_new_as(NewFile::Kind::named, target, bytes);
        throw FileError("cannot create", target, err);
    }
}

void create_new(const std::string& target, const std::string& bytes) {
    create_new_as(NewFile::Kind::unnamed, target, bytes);
}

// The names of the file's extended attributes that this process can see; false when
// they cannot be listed. A file system without attributes has none.
bool attribute_names(int fd, std::vector<std::string>& names) {
    std::vector<char> list;
    for (;;) {
        ssize_t n = ::flistxattr(fd, nullptr, 0);
        if (n < 0) return errno == ENOTSUP;
        list.resize(static_cast<std::size_t>(n));
        n = n == 0 ? 0 : ::flistxattr(fd, list.data(), list.size());
        if (n < 0 && errno == ERANGE) continue;
        if (n < 0) return false;
        list.resize(static_cast<std::size_t>(n));
        break;
    }
    for (std::size_t at = 0; at < list.size();) {
        std::string name(list.data() + at);
        at += name.size() + 1;
        if (!name.empty()) names.push_back(std::move(name));
    }
    return true;
}

// One attribute's value; false when it cannot be read.
bool attribute_value(int fd, const std::string& name, std::string& value) {
    for (;;) {
        ssize_t n = ::fgetxattr(fd, name.c_str(), nullptr, 0);
        if (n < 0) return false;
        value.resize(static_cast<std::size_t>(n));
        n = n == 0 ? 0 : ::fgetxattr(fd, name.c_str(), value.data(), value.size());
        if (n < 0 && errno == ERANGE) continue;
        if (n < 0) return false;
        value.resize(static_cast<std::size_t>(n));
        return true;
    }
}

const char kAccessList[] = "system.posix_acl_access";

// Gives the new file `to` the old file's owner and group, before any byte of it is
// written: a file whose owner the process cannot give is saved in place without a copy
// being made, and the copy counts against the owner's quota. False where they cannot
// be given.
bool give_owner(int to, const struct stat& st) {
    struct stat own;
    if (::fstat(to, &own) != 0) return false;
    return (own.st_uid == st.st_uid && own.st_gid == st.st_gid) || ::fchown(to, st.st_uid, st.st_gid) == 0;
}

// Gives the new file `to` the rest of what the old file `from` is: every extended
// attribute the process can see (the access list among them), and its mode. Done
// after the bytes are written, since writing clears capabilities and, for a process
// without the privilege to keep them, the set-user and set-group bits. A folder's
// default access list gives a new file entries the old one may not have: an old file
// without a list leaves the new one without. False where any of it cannot be given:
// the file is then saved in place. Throws where an attribute finds no room, which a
// rename would have had on a disk less full.
bool give_what_the_file_is(int from, int to, const struct stat& st, const std::string& target) {
    std::vector<std::string> names;
    if (!attribute_names(from, names)) return false;
    bool has_list = false;
    for (const std::string& name : names) {
        std::string value;
        if (!attribute_value(from, name, value)) return false;
        if (name == kAccessList) has_list = true;
        if (::fsetxattr(to, name.c_str(), value.data(), value.size(), 0) == 0) continue;
        if (no_room(errno)) throw FileError("no room to save", target, errno);
        // A label the process may not set is as good when the new file has it already.
        std::string given;
        if (!attribute_value(to, name, given) || given != value) return false;
    }
    if (!has_list && ::fremovexattr(to, kAccessList) != 0 && errno != ENODATA && errno != ENOTSUP) {
        return false;
    }
    // Last, because setting an access list rewrites the group bits; the owner was given
    // before, because giving it clears the set-user and set-group bits.
    if (::fchmod(to, st.st_mode & 07777) != 0) return false;
    struct stat own;
    if (::fstat(to, &own) != 0) return false;
    return own.st_uid == st.st_uid && own.st_gid == st.st_gid && (own.st_mode & 07777) == (st.st_mode & 07777);
}

// What became of an attempt to save by rename.
enum class Renamed { done, in_place, named };

// Makes a new file beside `target`, gives it the owner of the old file `fd`, writes
// the bytes, gives it the rest of what the old file is and renames it over it.
// Renamed::in_place, with nothing changed and no file left, where the folder takes no
// new file or no rename or what the file is cannot be given; Renamed::named where an
// unnamed file cannot be made or linked here. Throws on any other failure, with
// nothing changed and no file left. No room for the second copy (blocks, an inode, an
// attribute, the quota) is such a failure: written in place instead, a save stopped
// part-way would leave the file part new, part old.
Renamed replace_as(NewFile::Kind kind, const std::string& target, int fd, const struct stat& st,
                   const std::string& bytes) {
    NewFile file;
    if (!file.make(kind, target, 0600)) {
        if (kind == NewFile::Kind::unnamed && NewFile::unnamed_refused(errno)) return Renamed::named;
        if (no_room(errno)) throw FileError("no room to save", target, errno);
        return Renamed::in_place;
    }
    if (!give_owner(file.fd(), st)) return Renamed::in_place;
    write_all(file.fd(), bytes.data(), bytes.size(), target);
    if (!give_what_the_file_is(fd, file.fd(), st, target)) return Renamed::in_place;
    flush(file.fd(), target);
    if (int err = file.finish()) throw FileError("cannot write", target, err);
    bool link_failed = false;
    int err = file.replace(target, link_failed);
    if (link_failed) return Renamed::named;
    // A sticky folder lets only the file's owner replace it.
    if (err == EPERM || err == EACCES || err == EBUSY) return Renamed::in_place;
    if (err != 0) throw FileError("cannot replace", target, err);
    return Renamed::done;
}

// False where the file is to be written in place: a rename gives the file's other
// names none of the new bytes, and see replace_as.
bool replace_by_rename(const std::string& target, int fd, const struct stat& st, const std::string& bytes) {
    if (st.st_nlink != 1) return false;
    Renamed result = replace_as(NewFile::Kind::unnamed, target, fd, st, bytes);
    if (result == Renamed::named) result = replace_as(NewFile::Kind::named, target, fd, st, bytes);
    return result == Renamed::done;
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
    if (int err = injected(SaveStep::open)) throw FileError("cannot open", target, err);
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
    if (replace_by_rename(target, fd.get(), st, bytes)) return;
    write_in_place(fd.get(), readable, st.st_size, bytes, target);
    if (int err = fd.close()) throw FileError("cannot close", target, err);
}

}  // namespace qv
