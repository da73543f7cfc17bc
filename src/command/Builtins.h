#pragma once

#include <string_view>

#include "command/Session.h"

namespace quild::command {

// An internal command: it gets the line's tail, everything after the command
// word (leading blanks included).
struct Builtin {
  std::string_view name;
  void (*run)(Session& session, std::string_view tail);
  // What the command must still see to when its line cannot run (a
  // redirection that cannot be opened), with the reason; none for most.
  void (*notRun)(Session& session, std::string_view tail, std::string_view reason) = nullptr;
};

// The internal command named `command` in any letter case; null for any
// other word, which names a program.
const Builtin* findBuiltin(std::string_view command);

}  // namespace quild::command
