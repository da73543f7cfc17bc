#pragma once

#include <string>
#include <vector>

namespace quild::platform {

// What this process was started with: its environment, and its number.
std::vector<std::string> processEnvironment();
int processId();

}  // namespace quild::platform
