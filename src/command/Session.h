#pragma once

#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "command/CopyHolds.h"
#include "command/Environment.h"
#include "command/UploadUnit.h"
#include "platform/Disk.h"
#include "platform/Handles.h"
#include "platform/HostTypes.h"
#include "platform/Keys.h"
#include "platform/Programs.h"
#include "platform/Signals.h"
#include "platform/Terminal.h"

namespace quild::command {

// What the interpreter's commands share while it runs.
struct Session {
  // The roles of the host that the interpreter asks for.
  struct Roles {
    platform::Disk& disk;
    platform::Handles& handles;
    platform::Terminal& terminal;
    platform::Keys& keyboard;
    platform::Programs& programs;
    platform::Signals& signals;
  };

  Session(Roles roles, std::vector<std::string> environment);

  // Everything goes to standard output, or to where the running line's
  // redirection points; lines end in CR LF, as in QUILD's own output.
  void write(std::string_view bytes);
  void say(std::string_view line);
  // A command's refusal: said as a line, and the run counts as failed. The
  // first refusal of the running internal command is kept in `refusal`.
  void refuse(std::string_view line);
  // A line for the log rather than for the command's own output: standard
  // error, which no redirection of a line touches.
  void warn(std::string_view line);
  // The current drive and directory and ">", as "C:\UP>".
  std::string prompt();

  const Roles host;
  Environment environment;
  bool echo = true;
  bool exitRequested = false;
  // A command failed (its refusal, a kept upload, a program that could not
  // start or reported a failure): the interpreter's exit status says so.
  bool failed = false;
  int output = -1;  // the running internal command's redirected output
  // The first refusal of the internal command that runs now; the
  // interpreter clears it as the command starts.
  std::optional<std::string> refusal;
  CopyHolds holds;
  UploadUnit unit;
  // The files COPY has made in this run: a later COPY never replaces one,
  // so two uploads of one name cannot take each other's place.
  std::set<platform::FileId> copies;
};

}  // namespace quild::command
