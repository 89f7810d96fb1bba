// The settings file: its place, the read at start and the write from the options screen.
#include "app/startup/settings.h"

#include <filesystem>
#include <stdexcept>
#include <system_error>

#include "app/files/fileread.h"
#include "app/files/filesave.h"
#include "app/model/json.h"

namespace fs = std::filesystem;

namespace settings {

namespace {

fs::path native(const std::string& utf8) { return fs::u8path(utf8); }

std::string text_of(const fs::path& p) { return p.u8string(); }

}  // namespace

std::string settings_path(const std::string& working_dir, const std::string& home) {
    const fs::path local = working_dir.empty() ? fs::path("settings.dat") : native(working_dir) / "settings.dat";
    std::error_code ec;
    // The name counts as soon as it is there, even as a folder or a dangling link:
    // the program then uses it and never falls back to the per-user file.
    if (fs::exists(fs::symlink_status(local, ec))) return text_of(local);

    // Without a home folder the per-user path would turn into a relative one and
    // land in whatever folder the program was started from.
    if (home.empty()) throw std::runtime_error("no home folder for the settings file");
#ifdef _WIN32
    const fs::path folder = native(home) / "AppData" / "Roaming" / "Orvanel";
#else
    const fs::path folder = native(home) / ".config" / "Orvanel";
#endif
    fs::create_directories(folder);
    return text_of(folder / "Quorvix Settings.dat");
}

std::optional<int> indent_from_text(const std::string& text) {
    qv::Value doc;
    try {
        doc = qv::parse(text);
    } catch (const std::exception&) {
        return std::nullopt;
    }
    if (!doc.is_object()) return std::nullopt;
    const qv::Object& members = doc.as_object();
    auto it = members.find("indent");
    if (it == members.end()) return std::nullopt;
    const qv::Value& v = it->second;
    if (v.is_bool()) return v.as_bool() ? 1 : 0;
    if (!v.is_integer()) return std::nullopt;
    // The writer never stores a value outside the range; one that a person typed in
    // is brought to the nearest end, as the spin control would show it.
    if (!v.int_fits64()) return v.int_text()[0] == '-' ? kMinIndent : kMaxIndent;
    std::int64_t n = v.as_int64();
    if (n < kMinIndent) return kMinIndent;
    if (n > kMaxIndent) return kMaxIndent;
    return static_cast<int>(n);
}

std::optional<int> load_indent(const std::string& working_dir, const std::string& home) {
    try {
        // Only a regular file is read: a pipe or a device of that name could block
        // the start for good.
        return indent_from_text(qv::read_file_bytes(native(settings_path(working_dir, home)).string()));
    } catch (...) {
        return std::nullopt;
    }
}

std::string settings_text(int indent) { return "{\"indent\": " + std::to_string(indent) + "}"; }

void save_indent(const std::string& working_dir, const std::string& home, int indent) {
    // Never into a pipe, a device or a folder of that name, and never cut off half-way.
    qv::save_file_bytes(native(settings_path(working_dir, home)).string(), settings_text(indent));
}

}  // namespace settings
