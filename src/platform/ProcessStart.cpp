#include "platform/ProcessStart.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <fstream>
#include <iterator>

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

std::uint64_t processStartTime() { return startTimeOf(processId()).value_or(0); }

std::string hostName() {
  std::array<char, 256> name{};
  if (::gethostname(name.data(), name.size() - 1) != 0) return "localhost";
  return std::string(name.data());
}

std::optional<std::uint64_t> startTimeOf(int processId) {
  if (processId <= 0) return std::nullopt;
  std::ifstream file("/proc/" + std::to_string(processId) + "/stat");
  const std::string stat((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  // The program's name stands in parentheses and may hold anything: the
  // fields are counted from the last one. After it come the state (the
  // third field) and, as the 22nd, the start time.
  const auto close = stat.rfind(')');
  if (close == std::string::npos) return std::nullopt;
  std::size_t at = close + 1;
  std::string_view fields(stat);
  std::uint64_t started = 0;
  for (int field = 3; field <= 22; ++field) {
    while (at < fields.size() && fields[at] == ' ') ++at;
    const auto end = std::min(fields.find(' ', at), fields.size());
    const std::string_view value = fields.substr(at, end - at);
    if (value.empty()) return std::nullopt;
    if (field == 3 && (value == "Z" || value == "X")) return std::nullopt;
    if (field == 22 && std::from_chars(value.data(), value.data() + value.size(), started).ec != std::errc()) {
      return std::nullopt;
    }
    at = end;
  }
  return started;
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
