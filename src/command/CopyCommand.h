#pragma once

#include <string_view>

#include "command/Session.h"

namespace quild::command {

// COPY SOURCE [TARGET]: one file onto a file or into a folder (the current
// folder when TARGET is left out). A new file gets its last name part as
// written; a copy that fails changes nothing.
void copyCommand(Session& session, std::string_view tail);
// A COPY line that did not run at all: its source stays, as after a failed
// copy.
void copyNotRun(Session& session, std::string_view tail, std::string_view reason);

}  // namespace quild::command
