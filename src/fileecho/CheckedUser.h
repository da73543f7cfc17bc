#pragma once

#include <cstdint>
#include <string>

namespace quild::fileecho {

// Who the check runs as: the user it names in its messages.
struct CheckedUser {
  std::string name;
  std::uint32_t id = 0;
};

}  // namespace quild::fileecho
