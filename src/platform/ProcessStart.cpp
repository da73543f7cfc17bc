#include "platform/ProcessStart.h"

#include <unistd.h>

extern char** environ;

namespace quild::platform {

std::vector<std::string> processEnvironment() {
  std::vector<std::string> entries;
  for (char** entry = environ; entry && *entry; ++entry) entries.emplace_back(*entry);
  return entries;
}

int processId() { return static_cast<int>(::getpid()); }

}  // namespace quild::platform
