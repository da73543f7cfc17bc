/*
 * Carries the commands' output and the record of failure they share. Ordinary lines pass through
 * write(), which picks the terminal or the redirected handle; warnings go around it.
 */
#include "command/Session.h"

namespace quild::command {

Session::Session(Roles roles, std::vector<std::string> environment)
    : host(roles), environment(std::move(environment)) {}

void Session::write(std::string_view bytes) {
  if (output < 0) {
    host.terminal.writeOutput(bytes);
  } else {
    host.handles.write(output, bytes);
  }
}

void Session::say(std::string_view line) {
  std::string bytes(line);
  bytes += "\r\n";
  write(bytes);
}

void Session::refuse(std::string_view line) {
  failed = true;
  // Later refusals are still said, but do not replace the first.
  if (!refusal) refusal = std::string(line);
  say(line);
}

void Session::warn(std::string_view line) {
  std::string bytes(line);
  // A bare LF here, where say() ends with CR LF.
  bytes += '\n';
  host.terminal.writeError(bytes);
}

std::string Session::prompt() {
  const char drive = host.disk.currentDrive();
  return std::string(1, drive) + ":\\" + host.disk.currentDirectory(drive).value_or("") + ">";
}

}  // namespace quild::command
