#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quild::platform {

// What this process was started with: its environment, its number, the user
// it runs as and the permission bits it takes from what it makes.
std::vector<std::string> processEnvironment();
int processId();
// Its effective user: the number, and the name (the number when the user
// has none).
std::uint32_t processUserId();
std::string processUserName();
// Its file mode creation mask (umask), as chmod writes modes.
unsigned creationMask();
// When it started, in the system's clock ticks since the machine booted: with
// its number, this tells it from a later process that gets the same number.
std::uint64_t processStartTime();
// The name of this host, as the system gives it.
std::string hostName();

// When the process `processId` started, as processStartTime gives it;
// nothing when no such process runs (one that has ended and waits to be
// collected included).
std::optional<std::uint64_t> startTimeOf(int processId);

// The value of the variable `name` in `environment`: the first entry that
// begins with `name` and "=", spelled exactly so; nothing when there is none.
std::optional<std::string> environmentValue(const std::vector<std::string>& environment, std::string_view name);

}  // namespace quild::platform
