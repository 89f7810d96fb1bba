// Catches the toolkit's own warnings and critical messages (GTK, GDK, GLib) while
// alive: they go to standard error only, so a test would not see them otherwise.
#pragma once

#include <string>
#include <vector>

namespace testing_support {

class GtkMessages {
public:
    GtkMessages();
    ~GtkMessages();
    GtkMessages(const GtkMessages&) = delete;
    GtkMessages& operator=(const GtkMessages&) = delete;

    // "domain: message", one for each warning or worse since construction.
    std::vector<std::string> messages;
};

}  // namespace testing_support
