#include <optional>
#include <string>
#include <vector>

#include "command/Interpreter.h"
#include "platform/Host.h"
#include "command/Session.h"
#include "platform/PosixHost.h"

namespace {

// "/C TEXT..." runs one command line, its words joined with single blanks;
// anything else reads command lines from standard input.
std::optional<std::string> commandText(const std::vector<std::string>& arguments) {
  if (arguments.empty() || !quild::platform::sameIgnoringCase(arguments.front(), "/C")) return std::nullopt;
  std::string text;
  for (std::size_t i = 1; i < arguments.size(); ++i) {
    if (i > 1) text += ' ';
    text += arguments[i];
  }
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  quild::platform::PosixHost host(std::vector<std::string>(argv + 1, argv + argc),
                                  quild::platform::processEnvironment());
  quild::command::Session session(host);
  quild::command::Interpreter interpreter(session);
  if (const auto text = commandText(host.arguments())) {
    interpreter.runCommand(*text);
  } else {
    interpreter.runInput();
  }
  return 0;
}
