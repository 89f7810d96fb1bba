#include "support/gtk_messages.h"

#include <glib.h>

namespace testing_support {

namespace {

GtkMessages* active = nullptr;

std::string field(const GLogField* fields, gsize n, const char* key) {
    for (gsize i = 0; i < n; ++i) {
        if (g_strcmp0(fields[i].key, key) == 0 && fields[i].value) {
            const char* text = static_cast<const char*>(fields[i].value);
            return fields[i].length < 0 ? std::string(text) : std::string(text, fields[i].length);
        }
    }
    return std::string();
}

// Every message still reaches standard error as before; warnings and worse are also
// kept for the test that listens.
GLogWriterOutput writer(GLogLevelFlags level, const GLogField* fields, gsize n, gpointer) {
    if (active && (level & (G_LOG_LEVEL_ERROR | G_LOG_LEVEL_CRITICAL | G_LOG_LEVEL_WARNING))) {
        active->messages.push_back(field(fields, n, "GLIB_DOMAIN") + ": " + field(fields, n, "MESSAGE"));
    }
    return g_log_writer_default(level, fields, n, nullptr);
}

}  // namespace

GtkMessages::GtkMessages() {
    // A process may set its writer only once.
    static const bool installed = [] {
        g_log_set_writer_func(writer, nullptr, nullptr);
        return true;
    }();
    (void)installed;
    active = this;
}

GtkMessages::~GtkMessages() {
    if (active == this) active = nullptr;
}

}  // namespace testing_support
