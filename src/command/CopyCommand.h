#pragma once

#include <string_view>

#include "command/Session.h"

namespace quild::command {

// COPY SOURCE [TARGET]: one file onto a file or into a folder (the current
// folder when TARGET is left out). A new file gets its last name part as
// written; a copy that fails changes nothing.
void copyCommand(Session& session, std::string_view tail);

}  // namespace quild::command
