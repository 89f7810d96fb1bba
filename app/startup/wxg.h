// Program-wide settings, alive for the whole run.
#pragma once

#include <string>

namespace wxg {

inline const std::string version = "1.0";
// The options screen's start value; the settings file read at start may replace it.
inline int indent = 2;

}  // namespace wxg
