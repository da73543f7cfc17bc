/*
 * Trims a view into the joined string, which must outlive it, then upper-cases what remains.
 */
#include "runtime/CommandTail.h"

#include "cli/JoinedArguments.h"

namespace quild {

Text commandTail(const std::vector<std::string>& arguments) {
  const std::string tail = cli::joinedArguments(arguments);
  std::string_view rest = tail;
  // For an all-blank tail the search gives npos; min caps it at the size, leaving nothing.
  rest.remove_prefix(std::min(rest.find_first_not_of(' '), rest.size()));
  // The explicit length 2 keeps the NUL in the search set.
  rest = rest.substr(0, rest.find_first_of(std::string_view("\r\0", 2)));
  return upperCase(Text(rest));
}

}  // namespace quild
