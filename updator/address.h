// The update server's addresses, the installer's name and the texts built from the
// version file. Plain string work: no toolkit, no network.
#pragma once

#include <string>
#include <vector>

namespace updator {

// Percent-encodes every byte outside the unreserved characters (letters, digits,
// "-", ".", "_", "~"), so that the text can stand as one path segment.
std::string percent_encode(const std::string& text);

// An offered version may name a file only when it cannot step out of the downloads
// folder, cut a path short or hide in the name: no "/", no "\", no "..", and no
// control character (C0, DEL or C1; NUL among them).
bool plain_name(const std::string& version);

// "<base>/files/update files/<title> Version.txt", spaces sent as %20.
std::string version_file_address(const std::string& base, const std::string& title);

// "<title> v<version> setup.exe".
std::string installer_name(const std::string& title, const std::string& version);

// "<base>/files/" and the installer's name as one encoded path segment.
std::string installer_address(const std::string& base, const std::string& title,
                              const std::string& version);

// The maker's software page, offered to a portable build.
std::string software_page(const std::string& base);

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
bool valid_utf8(const std::string& bytes);

// The version file cut at every "/"; nothing trimmed; an empty body is one empty field.
std::vector<std::string> split_fields(const std::string& body);

// The offer shown to an installed build and the one shown to a portable build.
std::string offer_message(const std::string& running, const std::string& offered,
                          const std::string& note);
std::string portable_message(const std::string& running, const std::string& offered,
                             const std::string& note);

// The gauge figure for `total` bytes of `size`: the share as a double, times 100,
// truncated toward zero.
int gauge_value(long long total, long long size);

// The value of a content-length header as a byte count; false unless it is a plain
// non-negative decimal integer (blanks around it allowed) that fits.
bool parse_content_length(const std::string& value, long long& out);

}  // namespace updator
