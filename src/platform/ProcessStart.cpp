#include "platform/ProcessStart.h"

#include <sys/stat.h>
#include <unistd.h>

#include "platform/Accounts.h"

extern char** environ;

namespace quild::platform {

std::vector<std::string> processEnvironment() {
  std::vector<std::string> entries;
  for (char** entry = environ; entry && *entry; ++entry) entries.emplace_back(*entry);
  return entries;
}

int processId() { return static_cast<int>(::getpid()); }

std::uint32_t processUserId() { return static_cast<std::uint32_t>(::geteuid()); }

std::string processUserName() { return userNameOf(processUserId()); }

unsigned creationMask() {
  // The mask can only be read by setting it: it is put back at once, and the
  // program has one thread.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return static_cast<unsigned>(mask);
}

std::optional<std::string> environmentValue(const std::vector<std::string>& environment, std::string_view name) {
  for (const std::string_view entry : environment) {
    if (entry.size() > name.size() && entry.starts_with(name) && entry[name.size()] == '=') {
      return std::string(entry.substr(name.size() + 1));
    }
  }
  return std::nullopt;
}

}  // namespace quild::platform
