#pragma once

#include <string_view>

#include "command/Session.h"

namespace quild::command {

// DEL (and ERASE) PATTERN: deletes every file the pattern matches, DOS
// wildcards included; a read-only file is refused and the others still go.
// A file that a failed copy or a failed command of its unit holds stays, and
// standard error says why.
void deleteCommand(Session& session, std::string_view tail);

}  // namespace quild::command
