// The settings file: where it lives, reading the indentation at start and writing it
// back. No dependency on the GUI toolkit; the working directory and the home folder
// are passed in.
#pragma once

#include <optional>
#include <string>

namespace settings {

// Range of the indentation setting.
constexpr int kMinIndent = 0;
constexpr int kMaxIndent = 10;

// The settings file to use: "settings.dat" in `working_dir` whenever that name exists
// there (file, folder or anything else), else the per-user file below `home`, whose
// folder is created with every missing parent on each call that chooses it. Throws
// std::runtime_error (or std::filesystem::filesystem_error) when that folder cannot
// be made or there is no home folder.
std::string settings_path(const std::string& working_dir, const std::string& home);

// The indentation a settings text holds: the member "indent" of a top-level object
// when it is an integer (true and false count as 1 and 0), brought into the setting's
// range; nothing for any other text.
std::optional<int> indent_from_text(const std::string& text);

// Reads the indentation at start. Never fails: any trouble gives nothing, and the
// caller keeps its default. Choosing the path may create the per-user folder.
std::optional<int> load_indent(const std::string& working_dir, const std::string& home);

// The exact content written for `indent`: {"indent": N}, with no line end.
std::string settings_text(int indent);

// Rewrites the whole settings file with `indent`, as a document is saved: only a
// regular file, and never left cut off. Throws on any failure, with a description
// that names the file.
void save_indent(const std::string& working_dir, const std::string& home, int indent);

}  // namespace settings
