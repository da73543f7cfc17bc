#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace quild::fileecho {

// What the program's main hands on.
struct ProgramStart {
  std::vector<std::string> arguments;  // after the program's name
  std::vector<std::string> environment;
  int processId = 0;
  std::uint64_t started = 0;  // when the process started (processStartTime)
  std::string host;           // the host it runs on
  std::uint32_t userId = 0;   // the user it runs as
  std::string user;           // the same by name, for messages
};

}  // namespace quild::fileecho
