#include "command/Session.h"

namespace quild::command {

Session::Session(platform::Host& host, const platform::NameMapper& names)
    : host(host), names(names), environment(host.environment()) {}

void Session::say(std::string_view line) {
  std::string bytes(line);
  bytes += "\r\n";
  write(bytes);
}

void Session::warn(std::string_view line) {
  std::string bytes(line);
  bytes += '\n';
  host.writeError(bytes);
}

std::string Session::prompt() {
  const char drive = host.currentDrive();
  return std::string(1, drive) + ":\\" + host.currentDirectory(drive).value_or("") + ">";
}

}  // namespace quild::command
