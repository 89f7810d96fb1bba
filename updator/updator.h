// The update checker: asks the update server for the current version at start,
// offers a different one, downloads its installer and hands over to it.
// It calls nothing of the editor.
#pragma once

#include <functional>
#include <string>

namespace updator {

// Starts the update check and returns at once. `portable` is 1 for a portable build,
// which is sent to the maker's page instead of downloading an installer.
void run(const std::string& title, const std::string& version, int portable);

// Test seam: when set, run calls it instead of starting the check.
extern std::function<void(const std::string&, const std::string&, int)> run_hook;

}  // namespace updator
