#pragma once

#include <string>
#include <string_view>

#include "command/CopyHolds.h"
#include "command/Environment.h"
#include "platform/Host.h"
#include "platform/NameMapper.h"

namespace quild::command {

// What the interpreter's commands share while it runs.
struct Session {
  Session(platform::Host& host, const platform::NameMapper& names);

  // Everything goes to standard output, which a line's redirection may have
  // pointed elsewhere; lines end in CR LF, as in QUILD's own output.
  void write(std::string_view bytes) { host.writeOutput(bytes); }
  void say(std::string_view line);
  // A line for the log rather than for the command's own output: standard
  // error, which no redirection of a line touches.
  void warn(std::string_view line);
  // The current drive and directory and ">", as "C:\UP>".
  std::string prompt();

  platform::Host& host;
  const platform::NameMapper& names;
  Environment environment;
  CopyHolds holds;
  bool echo = true;
  bool exitRequested = false;
};

}  // namespace quild::command
