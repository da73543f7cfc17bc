#pragma once

#include <string_view>

#include "command/Session.h"

namespace quild::command {

// An internal command: it gets the line's tail, everything after the command
// word (leading blanks included).
using Builtin = void (*)(Session& session, std::string_view tail);

// The internal command named `command` in any letter case; null for any
// other word, which names a program.
Builtin findBuiltin(std::string_view command);

}  // namespace quild::command
