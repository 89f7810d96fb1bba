// Reading and writing document files as bytes. No dependency on the GUI toolkit.
#pragma once

#include <functional>
#include <string>
#include <sys/types.h>

namespace qv {

// The whole content of the file; throws std::runtime_error when it cannot be read.
std::string read_file_bytes(const std::string& path);

// Replaces the file's content with `bytes` so that a failure part-way never leaves a
// truncated file: the bytes go to a new file beside it, are flushed to disk and
// renamed over the old one, which keeps its permission bits (a symbolic link is
// followed, so the file it points to is replaced). Where no file can be made beside
// it, the file is written in place. Throws std::runtime_error on failure; the old
// file then stays as it was and no temporary file is left.
void save_file_bytes(const std::string& path, const std::string& bytes);

// Test seam: replaces write(2) for the save, to make a write fail part-way.
extern std::function<ssize_t(int fd, const void* buf, size_t n)> save_write_hook;

}  // namespace qv
