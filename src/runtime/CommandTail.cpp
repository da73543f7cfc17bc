#include "runtime/CommandTail.h"

namespace quild {

Text commandTail(const std::vector<std::string>& arguments) {
  std::string tail;
  for (const auto& argument : arguments) {
    if (&argument != &arguments.front()) tail += ' ';
    tail += argument;
  }
  std::string_view rest = tail;
  rest.remove_prefix(std::min(rest.find_first_not_of(' '), rest.size()));
  rest = rest.substr(0, rest.find_first_of(std::string_view("\r\0", 2)));
  return upperCase(Text(rest));
}

}  // namespace quild
