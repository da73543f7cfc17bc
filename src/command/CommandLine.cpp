/*
 * Takes a line apart in two steps: one scan moves the redirections out and gathers the other
 * characters, then the first word of those becomes the command and the rest its tail.
 */
#include "command/CommandLine.h"

#include <algorithm>

#include "command/Words.h"
#include "platform/DosNames.h"

namespace quild::command {

namespace {

constexpr std::string_view kNameEnds = " <>";

bool isRedirection(char c) { return c == '<' || c == '>'; }

// "ECHO." prints its text (or an empty line) with the full stop as the only
// separator.
void splitEchoDot(CommandLine& parsed) {
  if (parsed.command.size() < 5 || platform::dosUpperCase(parsed.command.substr(0, 5)) != "ECHO.") return;
  // "ECHO.HI" becomes "ECHO" with the tail ".HI"; the tail must be built before resize cuts off
  // the text it reads.
  parsed.tail = parsed.command.substr(4) + parsed.tail;
  parsed.command.resize(4);
}

}  // namespace

std::optional<CommandLine> parseCommandLine(std::string_view line) {
  CommandLine parsed;
  std::string remaining;
  std::size_t i = 0;
  while (i < line.size()) {
    if (!isRedirection(line[i])) {
      remaining += line[i++];
      continue;
    }
    const bool output = line[i] == '>';
    const bool append = output && i + 1 < line.size() && line[i + 1] == '>';
    i += append ? 2 : 1;
    while (i < line.size() && line[i] == kBlank) ++i;
    const std::size_t start = i;
    while (i < line.size() && kNameEnds.find(line[i]) == std::string_view::npos) ++i;
    if (i == start) return std::nullopt;
    std::string name(line.substr(start, i - start));
    // A repeated redirection replaces the earlier one, and append follows the last output sign:
    // ">>A >B" gives B without append.
    if (output) {
      parsed.output = std::move(name);
      parsed.append = append;
    } else {
      parsed.input = std::move(name);
    }
  }
  const std::string_view rest = skipBlanks(remaining);
  // A slash ends the command as a blank does, and stays in the tail: "DIR/W" gives "DIR" and "/W".
  const auto end = std::min(rest.find_first_of(" /"), rest.size());
  parsed.command = rest.substr(0, end);
  parsed.tail = rest.substr(end);
  splitEchoDot(parsed);
  return parsed;
}

}  // namespace quild::command
