// Writing document files as bytes: only regular files, never a pipe, a device or a
// folder, and a save that never leaves a cut-off or mixed file (the read is in
// app/files/fileread.h). No dependency on the GUI toolkit.
#pragma once

#include <functional>
#include <string>
#include <sys/types.h>

namespace qv {

// Replaces the content of the regular file `path` with `bytes`, or creates it. A
// symbolic link is followed: the file it points to is saved. After a failure the old
// bytes are still there, whole; after success the new ones are; no temporary file is
// left beside it either way.
//
// Whether the file may be written is the file's own permission, not its folder's. The
// file keeps what it is: its permission bits, owner and group, extended attributes
// (its access list among them, or the lack of one) and hard links. The new bytes go
// to a new file beside it, which is flushed, given the old file's owner, attributes
// and mode, and renamed over it. Where the file system offers unnamed files, the new
// file has no name until it is complete, so that a process killed during the save
// leaves nothing behind (but for the instant between naming the complete file and
// renaming it). No room for the second copy refuses the save, with the file as it was:
// the user can make room or save elsewhere. Where a rename cannot keep what the file is
// (several names, an owner, group, attribute or mode the process cannot give, a folder
// that takes no new file or no rename) the file is rewritten in place, once room for
// the new bytes has been secured, and put back as it was should the writing fail; a
// process killed while it is rewritten leaves it part new, part old.
//
// Throws FileError, whose reason names the cause and whose text also names the file,
// on failure: the file is not a regular one, may not be written, there is no room, a
// write or the flush fails.
void save_file_bytes(const std::string& path, const std::string& bytes);

// Test seams. `save_write_hook` replaces write(2) for the new bytes, to make a write
// fail part-way. `save_fault_hook` is asked before the other steps of a save; a
// result other than 0 makes that step fail with that errno value. `open` is asked
// before an existing file is opened for writing, `unnamed` before `create` when an
// unnamed file is tried, `link` before an unnamed file is named.
enum class SaveStep { unnamed, create, allocate, flush, link, rename, open };
extern std::function<ssize_t(int fd, const void* buf, size_t n)> save_write_hook;
extern std::function<int(SaveStep step)> save_fault_hook;

}  // namespace qv
