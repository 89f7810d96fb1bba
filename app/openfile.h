// A test seam of Open: a failure made to happen at one of its steps.
#pragma once

#include <functional>

enum class OpenStep {
    read,   // before the file is read
    parse,  // before its bytes are parsed
    fill,   // once the new tree screen is built and filled, before it takes the old one's place
    show,   // once the new document, tree and file are the window's, before the screen is shown
};

// Asked at each step of Open; an exception it throws ends Open there.
extern std::function<void(OpenStep)> open_fault_hook;
