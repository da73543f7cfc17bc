#include "command/Session.h"

namespace quild::command {

Session::Session(platform::Host& host)
    : host(host),
      disk(host),
      handles(host),
      terminal(host),
      keys(host),
      programs(host),
      environment(host.environment()) {}

void Session::write(std::string_view bytes) {
  if (output < 0) {
    terminal.writeOutput(bytes);
  } else {
    handles.write(output, bytes);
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
  terminal.writeError(bytes);
}

std::string Session::prompt() {
  const char drive = disk.currentDrive();
  return std::string(1, drive) + ":\\" + disk.currentDirectory(drive).value_or("") + ">";
}

}  // namespace quild::command
