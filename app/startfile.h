// The start's read of the --file file, which becomes the raw screen's start text.
#pragma once

#include <string>

#include "app/mywin.h"

// Reads the whole of `file` into `start` as its bytes, unchanged: a regular file, or
// a pipe read to its end. When it cannot be read (missing, unreadable, a device, a
// folder, a named pipe that nothing writes to, or more text than the raw text control
// holds), shows "Error while opening file." and leaves the text of `start` as it
// was. `start.save_asks` tells whether Save must ask where to save first: something
// may be under that name that the start could not read, or it is a pipe.
void read_start_file(const std::string& file, StartText& start);
