/*
 * Expands a line in one left-to-right scan; inserted values go straight to the result and are not
 * scanned again, so a "%" inside a value stays.
 */
#include "command/BatchSubstitution.h"

namespace quild::command {

std::string substitute(std::string_view line, const std::vector<std::string>& parameters,
                       const Environment& environment) {
  std::string result;
  std::size_t i = 0;
  while (i < line.size()) {
    if (line[i] != '%') {
      result += line[i++];
      continue;
    }
    if (i + 1 == line.size()) break;
    const char next = line[i + 1];
    if (next == '%') {
      result += '%';
      i += 2;
    } else if (next >= '0' && next <= '9') {
      // One digit is taken: "%12" gives parameter 1 and then a "2".
      const auto index = static_cast<std::size_t>(next - '0');
      if (index < parameters.size()) result += parameters[index];
      i += 2;
    } else if (const auto close = line.find('%', i + 1); close != std::string_view::npos) {
      result += environment.value(line.substr(i + 1, close - i - 1));
      i = close + 1;
    } else {
      // Without a closing sign just the "%" goes: "50% off" becomes "50 off".
      ++i;
    }
  }
  return result;
}

}  // namespace quild::command
