#pragma once

#include "command/CommandLine.h"
#include "command/Session.h"
#include "platform/StandardRedirection.h"

namespace quild::command {

// Points standard input and output at the line's "<" and ">" or ">>" files
// (NUL discards, CON is the terminal) for as long as `redirection` lives.
// When one cannot be opened it says why and returns false; the line must then
// not run. Input comes first, so that a message about the output still
// reaches the console.
bool redirect(Session& session, const CommandLine& line, platform::StandardRedirection& redirection);

}  // namespace quild::command
