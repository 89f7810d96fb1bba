#include "updator/updator.h"

namespace updator {

std::function<void(const std::string&, const std::string&, int)> run_hook;

void run(const std::string& title, const std::string& version, int portable) {
    if (run_hook) {
        run_hook(title, version, portable);
        return;
    }
    // The version check is not built yet.
}

}  // namespace updator
