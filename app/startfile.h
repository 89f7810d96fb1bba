// The start's read of the --file file, which becomes the raw screen's start text.
#pragma once

#include <string>

#include "app/mywin.h"

// Reads the whole of `file` into `start` as its bytes, unchanged. When it cannot be
// read (missing, unreadable, or no regular file: a pipe, a device or a folder is
// never opened for reading), shows "Error while opening file." and leaves `start` as
// it was.
void read_start_file(const std::string& file, StartText& start);
