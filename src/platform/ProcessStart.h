#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quild::platform {

// What this process was started with: its environment, and its number.
std::vector<std::string> processEnvironment();
int processId();

// The value of the variable `name` in `environment`: the first entry that
// begins with `name` and "=", spelled exactly so; nothing when there is none.
std::optional<std::string> environmentValue(const std::vector<std::string>& environment, std::string_view name);

}  // namespace quild::platform
