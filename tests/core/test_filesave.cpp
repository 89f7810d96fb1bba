#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <fcntl.h>
#include <grp.h>
#include <map>
#include <optional>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include "app/files/fileread.h"
#include "app/files/filesave.h"

namespace fs = std::filesystem;

namespace {

class FileSave : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/quorvix-save-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
    }
    void TearDown() override {
        qv::save_write_hook = nullptr;
        qv::save_fault_hook = nullptr;
        if (!mounted.empty()) ::umount2(mounted.c_str(), MNT_DETACH);
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    std::string file(const std::string& name) { return (dir / name).string(); }
    static std::string content(const std::string& path) { return qv::read_file_bytes(path); }
    static void put(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }
    static std::size_t entries(const fs::path& folder) {
        return std::distance(fs::directory_iterator(folder), fs::directory_iterator());
    }
    static struct stat info(const std::string& path) {
        struct stat st {};
        EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
        return st;
    }
    // A small file system of the test's own below the test folder; false where the
    // process may not mount one.
    bool mount_tmpfs(const std::string& options, fs::path& where) {
        if (geteuid() != 0) return false;
        where = dir / "small";
        fs::create_directory(where);
        if (::mount("tmpfs", where.c_str(), "tmpfs", 0, options.c_str()) != 0) return false;
        mounted = where.string();
        return true;
    }
    // A folder whose file system offers unnamed files, user attributes and access
    // lists: the test folder, else a tmpfs of the test's own. Empty, with the reason in
    // `why`, where neither does.
    fs::path folder_with_attributes(std::string& why);
    fs::path dir;
    std::string mounted;
};

// A new content that cannot be mistaken for a mix of old and new bytes.
const std::string kOld = "{\"old\": [1, 2, 3]}";
const std::string kNew = "[\"" + std::string(3000, 'n') + "\"]";

// What a file holds, in words short enough for a failure message.
std::string which(const std::string& bytes) {
    if (bytes == kOld) return "old";
    if (bytes == kNew) return "new";
    return "other bytes (" + std::to_string(bytes.size()) + "): " + bytes.substr(0, 40);
}

}  // namespace

TEST_F(FileSave, ReplacesContentAndKeepsPermissions) {
    std::string p = file("doc.json");
    put(p, "old content that is longer");
    ::chmod(p.c_str(), 0640);
    qv::save_file_bytes(p, "[1]");
    EXPECT_EQ(content(p), "[1]");
    EXPECT_EQ(info(p).st_mode & 07777, 0640u);
    EXPECT_EQ(entries(dir), 1u);  // no temporary file left behind
}

TEST_F(FileSave, CreatesANewFileWithTheUsualMode) {
    std::string p = file("new.json");
    mode_t mask = ::umask(022);
    qv::save_file_bytes(p, "{}");
    ::umask(mask);
    EXPECT_EQ(content(p), "{}");
    EXPECT_EQ(info(p).st_mode & 07777, 0644u);
    EXPECT_EQ(entries(dir), 1u);
}

TEST_F(FileSave, FollowsSymbolicLinks) {
    std::string target = file("target.json");
    std::string link = file("link.json");
    put(target, "old");
    fs::create_symlink(target, link);
    qv::save_file_bytes(link, "true");
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(content(target), "true");

    // A dangling link, through a second link: the file it points to is made.
    fs::create_symlink("missing.json", file("dangling.json"));
    fs::create_symlink("dangling.json", file("chain.json"));
    qv::save_file_bytes(file("chain.json"), "null");
    EXPECT_TRUE(fs::is_symlink(file("dangling.json")));
    EXPECT_EQ(content(file("missing.json")), "null");
}

TEST_F(FileSave, HardLinksAllSeeTheNewBytes) {
    std::string p = file("doc.json");
    put(p, kOld);
    fs::create_hard_link(p, file("second.json"));
    ino_t inode = info(p).st_ino;
    qv::save_file_bytes(p, kNew);
    EXPECT_EQ(which(content(p)), "new");
    EXPECT_EQ(which(content(file("second.json"))), "new");
    EXPECT_EQ(info(p).st_ino, inode);
    EXPECT_EQ(info(p).st_nlink, 2u);
    EXPECT_EQ(entries(dir), 2u);
    // Shorter than before: the rest of the old bytes is gone.
    qv::save_file_bytes(file("second.json"), "[]");
    EXPECT_EQ(content(p), "[]");
}

// Each step of a save made to fail once: either the new bytes are saved (another
// way was found) or the old ones are still there, whole, and nothing is left over.
// The table runs with unnamed new files and again on a file system that refuses them
// in each of the ways one does.
TEST_F(FileSave, EveryFailureLeavesTheOldBytesOrTheNewOnes) {
    enum Kind { plain, linked, missing };
    enum Runs { both, unnamed_only, named_only };
    struct Case {
        const char* what;
        Kind kind;
        std::optional<qv::SaveStep> step;  // fails once with err
        int err;
        int write_err;  // when not 0, the first write goes half-way and the next fails once
        bool saved;
        Runs runs = both;
    };
    using S = qv::SaveStep;
    const Case cases[] = {
        {"the file may not be written", plain, S::open, EACCES, 0, false},
        {"folder takes no new file", plain, S::create, EACCES, 0, true},
        {"no inode for a second file", plain, S::create, ENOSPC, 0, false},
        {"write fails", plain, std::nullopt, 0, EIO, false},
        {"no room for a second copy", plain, std::nullopt, 0, ENOSPC, false},
        {"quota for a second copy", plain, std::nullopt, 0, EDQUOT, false},
        {"flush fails", plain, S::flush, EIO, 0, false},
        {"flush finds no room", plain, S::flush, ENOSPC, 0, false},
        {"the new file cannot be named", plain, S::link, EIO, 0, true, unnamed_only},
        {"folder refuses the rename", plain, S::rename, EPERM, 0, true},
        {"rename fails", plain, S::rename, EIO, 0, false},
        {"in place: no room", linked, S::allocate, ENOSPC, 0, false},
        {"in place: quota", linked, S::allocate, EDQUOT, 0, false},
        {"in place: no allocation here", linked, S::allocate, EOPNOTSUPP, 0, true},
        {"in place: no allocation, no room", linked, S::allocate, EOPNOTSUPP, ENOSPC, false},
        {"in place: write fails", linked, std::nullopt, 0, EIO, false},
        {"in place: flush fails", linked, S::flush, EIO, 0, false},
        {"new file: folder takes none", missing, S::create, EACCES, 0, false},
        {"new file: write fails", missing, std::nullopt, 0, ENOSPC, false},
        {"new file: flush fails", missing, S::flush, EIO, 0, false},
        {"new file: cannot be named", missing, S::link, EIO, 0, true, unnamed_only},
        {"new file: another appeared meanwhile", missing, S::link, EEXIST, 0, false, unnamed_only},
        {"new file: rename fails", missing, S::rename, EIO, 0, false, named_only},
        {"new file: another appeared before the rename", missing, S::rename, EEXIST, 0, false, named_only},
    };
    struct Run {
        const char* what;
        int refusal;  // of an unnamed file; 0 where one is made
    };
    for (const Run run : {Run{"unnamed new files", 0}, Run{"no unnamed files (EOPNOTSUPP)", EOPNOTSUPP},
                          Run{"no unnamed files (EISDIR)", EISDIR}, Run{"no unnamed files (EINVAL)", EINVAL}}) {
        SCOPED_TRACE(run.what);
        for (const Case& c : cases) {
            if (c.runs == (run.refusal ? unnamed_only : named_only)) continue;
            SCOPED_TRACE(c.what);
            fs::path folder = dir / "case";
            fs::remove_all(folder);
            fs::create_directory(folder);
            std::string p = (folder / "doc.json").string();
            std::string second = (folder / "second.json").string();
            if (c.kind != missing) {
                put(p, kOld);
                ::chmod(p.c_str(), 0604);
            }
            if (c.kind == linked) fs::create_hard_link(p, second);
            const std::size_t before = entries(folder);

            bool step_failed = false;
            qv::save_fault_hook = [&](qv::SaveStep step) {
                if (step == S::unnamed) return run.refusal;
                if (!c.step || step != *c.step || step_failed) return 0;
                step_failed = true;
                return c.err;
            };
            int writes = 0;
            qv::save_write_hook = [&](int fd, const void* buf, size_t n) -> ssize_t {
                ++writes;
                if (c.write_err && writes == 1) return ::write(fd, buf, n / 2);
                if (c.write_err && writes == 2) {
                    errno = c.write_err;
                    return -1;
                }
                return ::write(fd, buf, n);
            };

            bool saved = true;
            try {
                qv::save_file_bytes(p, kNew);
            } catch (const std::runtime_error& e) {
                saved = false;
                EXPECT_NE(std::string(e.what()).find(p), std::string::npos) << e.what();
            }
            qv::save_fault_hook = nullptr;
            qv::save_write_hook = nullptr;
            EXPECT_EQ(saved, c.saved);
            if (c.step) {
                EXPECT_TRUE(step_failed) << "the step was never reached";
            }
            EXPECT_EQ(entries(folder), before + (c.kind == missing && saved)) << "a file was left behind or lost";
            if (c.kind == missing) {
                EXPECT_EQ(fs::exists(p), saved);
                if (saved) {
                    EXPECT_EQ(which(content(p)), "new");
                }
                continue;
            }
            EXPECT_EQ(which(content(p)), saved ? "new" : "old");
            EXPECT_EQ(info(p).st_mode & 07777, 0604u);
            if (c.kind == linked) {
                EXPECT_EQ(which(content(second)), which(content(p)));
            }
        }
    }
}

TEST_F(FileSave, OnlyRegularFilesAreSaved) {
    std::string fifo = file("pipe.json");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    fs::create_directory(file("folder.json"));
    fs::create_symlink(fifo, file("to-pipe.json"));
    for (const std::string& p : {fifo, file("folder.json"), file("to-pipe.json")}) {
        EXPECT_THROW(qv::save_file_bytes(p, "[]"), std::runtime_error) << p;
        EXPECT_THROW(qv::read_file_bytes(p), std::runtime_error) << p;
    }
    EXPECT_TRUE(fs::is_fifo(fifo));
    EXPECT_TRUE(fs::is_empty(file("folder.json")));
    EXPECT_EQ(entries(dir), 3u);
}

// The read goes straight into the string at the size the file reports, then in steps:
// every byte comes back whatever the size, also where the size reported is 0.
TEST_F(FileSave, ReadingGivesEveryByteOfTheFile) {
    for (std::size_t n : {0, 1, 4095, 65536, 65537, 300001}) {
        std::string bytes(n, '\0');
        for (std::size_t k = 0; k < n; ++k) bytes[k] = static_cast<char>('a' + k * 7 % 26);
        const std::string p = file("size-" + std::to_string(n) + ".json");
        put(p, bytes);
        EXPECT_EQ(content(p), bytes) << n;
    }
    std::ifstream in("/proc/self/cmdline", std::ios::binary);
    const std::string cmdline((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(cmdline.empty());
    EXPECT_EQ(content("/proc/self/cmdline"), cmdline);
}

TEST_F(FileSave, ReadingAMissingFileFails) {
    EXPECT_THROW(qv::read_file_bytes(file("missing.json")), std::runtime_error);
}

// A full file system of the test's own: no free block, then no free inode. Without
// room for a second copy the save is refused and the file stays as it was, even where
// the new bytes would fit in its place: written there, a save stopped part-way would
// leave it part new, part old. Only a file that a rename cannot keep (a second name)
// is written in place, where its room is secured first.
TEST_F(FileSave, AFullFileSystemRefusesTheSaveAndKeepsTheFile) {
    fs::path small;
    if (!mount_tmpfs("size=64k,nr_inodes=64,mode=0755", small)) GTEST_SKIP() << "cannot mount a tmpfs here";
    const std::string p = (small / "doc.json").string();
    const std::string linked = (small / "linked.json").string();
    const std::string second = (small / "second.json").string();
    put(p, kOld);
    put(linked, kOld);
    fs::create_hard_link(linked, second);
    const ino_t inode = info(p).st_ino;
    auto refused = [&](const std::string& path, const std::string& bytes, const char* what) {
        SCOPED_TRACE(what);
        const std::size_t before = entries(small);
        try {
            qv::save_file_bytes(path, bytes);
            ADD_FAILURE() << "saved";
        } catch (const qv::FileError& e) {
            EXPECT_EQ(e.reason, std::strerror(ENOSPC));
        }
        EXPECT_EQ(which(content(p)), "old");
        EXPECT_EQ(info(p).st_ino, inode);
        EXPECT_EQ(entries(small), before) << "a file was left beside it";
    };
    {
        // Every free block taken.
        std::ofstream filler(small / "filler", std::ios::binary);
        std::string block(4096, 'f');
        while (filler.write(block.data(), block.size())) filler.flush();
    }
    refused(p, std::string(64 * 1024, '7'), "no block: larger");
    refused(p, "[1,2]", "no block: smaller");
    qv::save_file_bytes(linked, "[1,2]");
    EXPECT_EQ(content(second), "[1,2]");
    EXPECT_THROW(qv::save_file_bytes(linked, std::string(64 * 1024, '7')), qv::FileError);
    EXPECT_EQ(content(second), "[1,2]");
    fs::remove(small / "filler");

    // Every free inode taken.
    for (int i = 0; i < 100; ++i) {
        std::ofstream f(small / ("f" + std::to_string(i)));
        if (!f) break;
    }
    refused(p, kNew, "no inode");
    refused((small / "new.json").string(), "[]", "no inode for a new file");
    qv::save_file_bytes(linked, kNew);
    EXPECT_EQ(which(content(second)), "new");
}

namespace {

constexpr uid_t kNobody = 65534;
constexpr gid_t kNogroup = 65534;

// Saves as the unprivileged user: as "nobody" in a child process when the tests run
// as the superuser, else as the user the tests run as. The error's text, or nothing
// when the save succeeded.
std::optional<std::string> save_unprivileged(const std::string& path, const std::string& bytes) {
    if (geteuid() != 0) {
        try {
            qv::save_file_bytes(path, bytes);
            return std::nullopt;
        } catch (const std::exception& e) {
            return std::string(e.what());
        }
    }
    int out[2];
    if (::pipe(out) != 0) return std::string("no pipe");
    pid_t child = ::fork();
    if (child == 0) {
        ::close(out[0]);
        std::string result = "saved";
        if (::setgroups(0, nullptr) != 0 || ::setgid(kNogroup) != 0 || ::setuid(kNobody) != 0) {
            result = "cannot become nobody";
        } else {
            try {
                qv::save_file_bytes(path, bytes);
            } catch (const std::exception& e) {
                result = e.what();
            }
        }
        (void)!::write(out[1], result.data(), result.size());
        ::_exit(0);
    }
    ::close(out[1]);
    std::string result;
    char buf[512];
    ssize_t n;
    while ((n = ::read(out[0], buf, sizeof buf)) > 0) result.append(buf, static_cast<std::size_t>(n));
    ::close(out[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (result == "saved") return std::nullopt;
    return result;
}

}  // namespace

// The user's rights over the file decide, not the folder's: each case is saved by a
// user without privileges.
TEST_F(FileSave, TheFileItselfDecidesWhetherItIsSaved) {
    const bool root = geteuid() == 0;
    const uid_t me = root ? kNobody : geteuid();
    const gid_t my_group = root ? kNogroup : getegid();
    ::chmod(dir.c_str(), 0755);
    struct Case {
        const char* what;
        bool folder_mine;   // else owned by the superuser
        mode_t folder_mode;
        bool file_mine;
        mode_t file_mode;
        bool second_name;
        bool saved;
    };
    const Case cases[] = {
        {"a read-only file", true, 0755, true, 0444, false, false},
        {"a closed folder", true, 0555, true, 0644, false, true},
        {"a closed folder, a read-only file", true, 0555, true, 0444, false, false},
        {"a second name", true, 0755, true, 0644, true, true},
        {"an own file in a sticky folder", false, 01777, true, 0640, false, true},
        {"another's file in a sticky folder", false, 01777, false, 0666, false, true},
        {"another's file in an own folder", true, 0755, false, 0646, false, true},
        {"another's read-only file", true, 0755, false, 0644, false, false},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (!root && (!c.folder_mine || !c.file_mine)) continue;  // needs a second user
        fs::path folder = dir / ("case" + std::to_string(n++));
        fs::create_directory(folder);
        std::string p = (folder / "doc.json").string();
        put(p, kOld);
        if (c.second_name) fs::create_hard_link(p, folder / "second.json");
        if (root) {
            ASSERT_EQ(::chown(p.c_str(), c.file_mine ? me : 0, c.file_mine ? my_group : 0), 0);
            ASSERT_EQ(::chown(folder.c_str(), c.folder_mine ? me : 0, c.folder_mine ? my_group : 0), 0);
        }
        ::chmod(p.c_str(), c.file_mode);
        ::chmod(folder.c_str(), c.folder_mode);
        const struct stat before = info(p);
        const std::size_t names = entries(folder);

        std::optional<std::string> error = save_unprivileged(p, kNew);
        EXPECT_EQ(!error, c.saved) << error.value_or("saved");
        EXPECT_EQ(which(content(p)), c.saved ? "new" : "old");
        const struct stat after = info(p);
        EXPECT_EQ(after.st_mode, before.st_mode);
        EXPECT_EQ(after.st_uid, before.st_uid);
        EXPECT_EQ(after.st_gid, before.st_gid);
        EXPECT_EQ(after.st_nlink, before.st_nlink);
        if (c.second_name) {
            EXPECT_EQ(which(content((folder / "second.json").string())), which(content(p)));
        }
        EXPECT_EQ(entries(folder), names);
        ::chmod(folder.c_str(), 0755);
    }
}

// The superuser may write any file; a save keeps the file's owner and group.
TEST_F(FileSave, TheSuperuserKeepsTheOwner) {
    if (geteuid() != 0) GTEST_SKIP() << "needs the superuser";
    std::string p = file("theirs.json");
    put(p, kOld);
    ASSERT_EQ(::chown(p.c_str(), kNobody, kNogroup), 0);
    ::chmod(p.c_str(), 0444);
    qv::save_file_bytes(p, kNew);
    EXPECT_EQ(which(content(p)), "new");
    const struct stat st = info(p);
    EXPECT_EQ(st.st_uid, kNobody);
    EXPECT_EQ(st.st_gid, kNogroup);
    EXPECT_EQ(st.st_mode & 07777, 0444u);
    EXPECT_EQ(entries(dir), 1u);
}

namespace {

// An access list as the kernel keeps it in its attribute: a version, then entries of
// tag, permissions and id (none for the owner, group, mask and others), sorted by tag
// and id.
enum Tag : std::uint16_t { owner = 1, user = 2, owning_group = 4, group = 8, mask = 0x10, others = 0x20 };
struct Entry {
    Tag tag;
    std::uint16_t perm;
    std::uint32_t id = ~0u;
};
std::string access_list(std::initializer_list<Entry> entries) {
    std::string out;
    auto put_le = [&](std::uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i) out += static_cast<char>((v >> (8 * i)) & 0xff);
    };
    put_le(2, 4);
    for (const Entry& e : entries) {
        put_le(e.tag, 2);
        put_le(e.perm, 2);
        put_le(e.id, 4);
    }
    return out;
}

// rw for the owner, nobody and the mask, r for the owning group and others: mode 0664.
const std::string kListForNobody = access_list(
    {{owner, 6}, {user, 6, kNobody}, {owning_group, 4}, {mask, 6}, {others, 4}});
// What `setfacl -d -m u:nobody:rwx` gives a folder of mode 0755.
const std::string kDefaultForNobody = access_list(
    {{owner, 7}, {user, 7, kNobody}, {owning_group, 5}, {mask, 7}, {others, 5}});

bool set_attribute(const std::string& path, const std::string& name, const std::string& value) {
    return ::setxattr(path.c_str(), name.c_str(), value.data(), value.size(), 0) == 0;
}

// Every extended attribute of the file that the test can see, with its value.
std::map<std::string, std::string> attributes(const std::string& path) {
    std::map<std::string, std::string> out;
    char names[4096];
    ssize_t n = ::listxattr(path.c_str(), names, sizeof names);
    for (ssize_t at = 0; at < n;) {
        std::string name(names + at);
        at += static_cast<ssize_t>(name.size()) + 1;
        char value[4096];
        ssize_t size = ::getxattr(path.c_str(), name.c_str(), value, sizeof value);
        out[name] = size < 0 ? "(unreadable)" : std::string(value, static_cast<std::size_t>(size));
    }
    return out;
}

std::string missing_features(const fs::path& folder) {
    int fd = ::open(folder.c_str(), O_TMPFILE | O_WRONLY, 0600);
    if (fd < 0) return std::string("no unnamed files: ") + std::strerror(errno);
    ::close(fd);
    const std::string probe = (folder / "probe").string();
    std::ofstream(probe).put('x');
    std::string why;
    if (!set_attribute(probe, "user.probe", "1")) {
        why = std::string("no user attributes: ") + std::strerror(errno);
    } else if (!set_attribute(probe, "system.posix_acl_access", kListForNobody)) {
        why = std::string("no access lists: ") + std::strerror(errno);
    }
    fs::remove(probe);
    return why;
}

}  // namespace

fs::path FileSave::folder_with_attributes(std::string& why) {
    why = missing_features(dir);
    if (why.empty()) return dir;
    fs::path small;
    if (!mount_tmpfs("size=64m,mode=0755", small)) {
        why = dir.string() + ": " + why + "; and no tmpfs can be mounted";
        return {};
    }
    if (std::string tmpfs = missing_features(small); !tmpfs.empty()) {
        why = dir.string() + ": " + why + "; tmpfs: " + tmpfs;
        return {};
    }
    return small;
}

// Saved by a rename wherever that keeps what the file is: its attributes (a browser's
// note of where the file came from), its access list or the lack of one, whatever
// the folder would give a new file, its mode, owner and group. Each case is saved
// with an unnamed new file and with a named one.
TEST_F(FileSave, AttributesAndAccessListsAreKept) {
    std::string why;
    const fs::path base = folder_with_attributes(why);
    if (base.empty()) GTEST_SKIP() << why;
    const bool root = geteuid() == 0;
    ::chmod(dir.c_str(), 0755);
    struct Case {
        const char* what;
        std::map<std::string, std::string> set;  // attributes given to the file
        mode_t mode;
        bool folder_default;  // the folder gives new files kDefaultForNobody
        bool theirs;          // the file and folder are nobody's
        bool by_them;         // and nobody saves it
        bool renamed;         // else saved in place
    };
    const std::string list = "system.posix_acl_access";
    const Case cases[] = {
        {"where a browser got it", {{"user.xdg.origin.url", "https://example.org/a.json"}}, 0644, false, false,
         false, true},
        {"an access list", {{list, kListForNobody}}, 0664, false, false, false, true},
        {"no list in a folder that gives one", {}, 0660, true, false, false, true},
        {"a list of its own in a folder that gives another", {{list, kListForNobody}, {"user.a", ""}}, 0664, true,
         false, false, true},
        {"attributes and a list, saved by their owner", {{"user.xdg.origin.url", "x"}, {list, kListForNobody}},
         0664, true, true, true, true},
        {"the set-user and set-group bits of another's file", {{"user.a", "1"}}, 06754, false, true, false, true},
        {"trusted and security attributes", {{"trusted.quorvix", "t"}, {"security.quorvix", "s"}}, 0644, false,
         false, false, true},
        {"an attribute its owner may not set", {{"security.quorvix", "s"}}, 0644, false, true, true, false},
    };
    for (const int refusal : {0, EOPNOTSUPP}) {
        SCOPED_TRACE(refusal ? "named new file" : "unnamed new file");
        int n = 0;
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            if (!root && (c.theirs || c.set.count("trusted.quorvix") || c.set.count("security.quorvix"))) {
                continue;  // needs a second user or the superuser
            }
            const fs::path folder = base / ("case" + std::to_string(n++) + (refusal ? "n" : "u"));
            fs::create_directory(folder);
            const std::string p = (folder / "doc.json").string();
            put(p, kOld);
            // Given after the file was made, so that only the new file would take it.
            if (c.folder_default) {
                ASSERT_TRUE(set_attribute(folder.string(), "system.posix_acl_default", kDefaultForNobody));
            }
            ASSERT_EQ(::chmod(p.c_str(), c.mode & 0777), 0);
            if (c.theirs) {
                ASSERT_EQ(::chown(folder.c_str(), kNobody, kNogroup), 0);
                ASSERT_EQ(::chown(p.c_str(), kNobody, kNogroup), 0);
            }
            ASSERT_EQ(::chmod(p.c_str(), c.mode), 0);
            for (const auto& [name, value] : c.set) ASSERT_TRUE(set_attribute(p, name, value)) << name;
            const struct stat before = info(p);
            const auto kept = attributes(p);
            ASSERT_EQ(kept.count(list), c.set.count(list));

            qv::save_fault_hook = [&](qv::SaveStep step) { return step == qv::SaveStep::unnamed ? refusal : 0; };
            if (c.by_them) {
                EXPECT_EQ(save_unprivileged(p, kNew), std::nullopt);
            } else {
                qv::save_file_bytes(p, kNew);
            }
            qv::save_fault_hook = nullptr;

            EXPECT_EQ(which(content(p)), "new");
            const struct stat after = info(p);
            EXPECT_EQ(after.st_ino != before.st_ino, c.renamed);
            EXPECT_EQ(after.st_mode, before.st_mode);
            EXPECT_EQ(after.st_uid, before.st_uid);
            EXPECT_EQ(after.st_gid, before.st_gid);
            EXPECT_EQ(attributes(p), kept);
            EXPECT_EQ(entries(folder), 1u);
        }
    }
}

namespace {

// A document of `size` bytes whose every part differs from the same part of another.
std::string big_document(std::size_t size, char fill) {
    std::string out = "[\"";
    out.append(size - 4, fill);
    return out + "\"]";
}

// What a file holds against an old and a new content.
std::string which_of(const std::string& bytes, const std::string& old_bytes, const std::string& new_bytes) {
    if (bytes == old_bytes) return "old";
    if (bytes == new_bytes) return "new";
    std::size_t new_part = 0;
    while (new_part < bytes.size() && new_part < new_bytes.size() && bytes[new_part] == new_bytes[new_part]) {
        ++new_part;
    }
    return "mixed: " + std::to_string(bytes.size()) + " bytes, the first " + std::to_string(new_part) + " new";
}

// What a browser gives a file it saved, and an access list.
void give_origin_and_list(const std::string& path) {
    ASSERT_TRUE(set_attribute(path, "user.xdg.origin.url", "https://example.org/a.json"));
    ASSERT_TRUE(set_attribute(path, "system.posix_acl_access", kListForNobody));
}

// Saves `bytes` to `path` in a child process that stops before every step of the save
// and after every chunk it writes, until the test lets it go on; the test kills it
// with SIGKILL at the `kill_at`-th stop (never, when 0). `refusal` refuses unnamed
// files with that errno value. The stops the child reached, one letter each: u (an
// unnamed file), c (a new file), w (a chunk written), f (flush), l (naming the
// unnamed file), r (rename), a (room secured in place), o (the file opened).
std::string save_killed_at(const std::string& path, const std::string& bytes, std::size_t kill_at, int refusal) {
    int up[2], down[2];
    if (::pipe(up) != 0 || ::pipe(down) != 0) return "no pipe";
    pid_t child = ::fork();
    if (child == 0) {
        ::close(up[0]);
        ::close(down[1]);
        auto stop = [&](char letter) {
            (void)!::write(up[1], &letter, 1);
            (void)!::read(down[0], &letter, 1);
        };
        qv::save_fault_hook = [&](qv::SaveStep step) {
            static const char letters[] = {'u', 'c', 'a', 'f', 'l', 'r', 'o'};
            stop(letters[static_cast<int>(step)]);
            return step == qv::SaveStep::unnamed ? refusal : 0;
        };
        qv::save_write_hook = [&](int fd, const void* buf, size_t n) -> ssize_t {
            ssize_t done = ::write(fd, buf, std::min<size_t>(n, 1 << 18));
            stop('w');
            return done;
        };
        try {
            qv::save_file_bytes(path, bytes);
        } catch (...) {
            ::_exit(1);
        }
        ::_exit(0);
    }
    ::close(up[1]);
    ::close(down[0]);
    std::string stops;
    char letter;
    while (::read(up[0], &letter, 1) == 1) {
        stops += letter;
        if (stops.size() == kill_at) {
            ::kill(child, SIGKILL);
            break;
        }
        (void)!::write(down[1], "g", 1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    ::close(up[0]);
    ::close(down[1]);
    if (kill_at == 0 && !(WIFEXITED(status) && WEXITSTATUS(status) == 0)) return "the save failed";
    return stops;
}

}  // namespace

// A save killed at any moment leaves the old bytes or the new ones, whole, and nothing
// beside them, but for the instant between naming the complete new file and renaming
// it over the old one: killed there, the complete new file stays under its temporary
// name. A named new file (where the file system has no unnamed ones) stays behind
// from a kill at any moment after it is made.
TEST_F(FileSave, AKilledSaveLeavesTheOldOrTheNewBytesAndNothingElse) {
    std::string why;
    const fs::path base = folder_with_attributes(why);
    if (base.empty()) GTEST_SKIP() << why;
    const std::string old_bytes = big_document(1 << 20, 'o');
    const std::string new_bytes = big_document(3 << 19, 'n');
    enum Kind { plain, attributed, missing };
    struct Case {
        const char* what;
        Kind kind;
    };
    for (const int refusal : {0, EOPNOTSUPP}) {
        SCOPED_TRACE(refusal ? "named new file" : "unnamed new file");
        for (const Case& c : {Case{"a plain file", plain}, Case{"attributes and a list", attributed},
                              Case{"a new file", missing}}) {
            SCOPED_TRACE(c.what);
            const fs::path folder = base / "kill";
            const std::string p = (folder / "doc.json").string();
            auto prepare = [&] {
                fs::remove_all(folder);
                fs::create_directory(folder);
                if (c.kind == missing) return;
                put(p, old_bytes);
                if (c.kind == attributed) give_origin_and_list(p);
            };
            prepare();
            const auto kept = attributes(p);
            const std::string stops = save_killed_at(p, new_bytes, 0, refusal);
            ASSERT_EQ(stops.find('a'), std::string::npos) << "saved in place: " << stops;
            ASSERT_NE(stops.find('w'), std::string::npos) << stops;
            EXPECT_EQ(which_of(content(p), old_bytes, new_bytes), "new");
            EXPECT_EQ(attributes(p), kept);
            EXPECT_EQ(entries(folder), 1u);
            const std::size_t made = stops.find('c');  // the new file is made after this stop
            for (std::size_t k = 1; k <= stops.size(); ++k) {
                SCOPED_TRACE("killed at the last of " + stops.substr(0, k));
                prepare();
                save_killed_at(p, new_bytes, k, refusal);
                if (c.kind == missing) {
                    EXPECT_FALSE(fs::exists(p));
                } else {
                    EXPECT_EQ(which_of(content(p), old_bytes, new_bytes), "old");
                    EXPECT_EQ(attributes(p), kept);
                }
                std::vector<std::string> others;
                for (const auto& entry : fs::directory_iterator(folder)) {
                    if (entry.path() != p) others.push_back(entry.path().filename().string());
                }
                const bool named_now = refusal ? k - 1 > made : stops[k - 1] == 'r';
                ASSERT_EQ(others.size(), named_now ? 1u : 0u);
                if (others.empty()) continue;
                EXPECT_EQ(others[0].rfind(".quorvix-save-", 0), 0u) << others[0];
                if (!refusal) {
                    EXPECT_EQ(which_of(content((folder / others[0]).string()), old_bytes, new_bytes), "new");
                }
            }
        }
    }
}

// The moment the file's first bytes change, the new ones are all there: a save
// killed then, from outside and without warning, leaves the whole new document, with
// its attributes and list.
TEST_F(FileSave, AKillAsTheFirstBytesChangeFindsTheWholeNewDocument) {
    std::string why;
    const fs::path base = folder_with_attributes(why);
    if (base.empty()) GTEST_SKIP() << why;
    const std::string old_bytes = big_document(8 << 20, 'o');
    const std::string new_bytes = big_document(16 << 20, 'n');
    const std::string p = (base / "doc.json").string();
    put(p, old_bytes);
    give_origin_and_list(p);
    const auto kept = attributes(p);
    const ino_t inode = info(p).st_ino;

    pid_t child = ::fork();
    if (child == 0) {
        try {
            qv::save_file_bytes(p, new_bytes);
        } catch (...) {
            ::_exit(1);
        }
        ::_exit(0);
    }
    const std::string first = old_bytes.substr(0, 16);
    int status = 0;
    bool changed = false;
    while (!changed && ::waitpid(child, &status, WNOHANG) == 0) {
        char head[16] = {};
        int fd = ::open(p.c_str(), O_RDONLY);
        if (fd >= 0) {
            changed = ::pread(fd, head, sizeof head, 0) == 16 && std::string(head, 16) != first;
            ::close(fd);
        }
    }
    if (changed) {
        ::kill(child, SIGKILL);
        ::waitpid(child, &status, 0);
    }
    EXPECT_TRUE(changed || (WIFEXITED(status) && WEXITSTATUS(status) == 0));
    EXPECT_EQ(which_of(content(p), old_bytes, new_bytes), "new");
    EXPECT_NE(info(p).st_ino, inode);
    EXPECT_EQ(attributes(p), kept);
    EXPECT_EQ(entries(base), 1u);
}
