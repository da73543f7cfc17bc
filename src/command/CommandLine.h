#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quild::command {

// One command line taken apart: its redirections ("< NAME", "> NAME",
// ">> NAME", anywhere on the line, with or without blanks before the name),
// and of what remains the first word and the rest.
struct CommandLine {
  std::string command;  // as written; empty for a line of blanks
  std::string tail;     // everything after the command, from its first character
  std::optional<std::string> input;
  std::optional<std::string> output;
  bool append = false;  // the output was given with ">>"
};

// Nothing when a redirection sign is not followed by a name.
std::optional<CommandLine> parseCommandLine(std::string_view line);

}  // namespace quild::command
