#include "command/Session.h"

namespace quild::command {

Session::Session(Roles roles, std::vector<std::string> environment)
    : disk(roles.disk),
      handles(roles.handles),
      terminal(roles.terminal),
      keys(roles.keys),
      programs(roles.programs),
      signals(roles.signals),
      environment(std::move(environment)) {}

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
