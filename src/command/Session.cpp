#include "command/Session.h"

namespace quild::command {

Session::Session(platform::Host& host) : host(host), environment(host.environment()) {}

void Session::write(std::string_view bytes) {
  if (output < 0) {
    host.writeOutput(bytes);
  } else {
    host.write(output, bytes);
  }
}

void Session::say(std::string_view line) {
  std::string bytes(line);
  bytes += "\r\n";
  write(bytes);
}

void Session::refuse(std::string_view line) {
  failed = true;
  say(line);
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
