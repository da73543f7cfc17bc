#pragma once

#include <cstdint>
#include <string>

namespace quild::platform {

// The names of users and groups by their numbers, for messages: the number
// itself when the system has no name for it.
std::string userNameOf(std::uint32_t user);
std::string groupNameOf(std::uint32_t group);

}  // namespace quild::platform
