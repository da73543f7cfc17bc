#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quild::command {

// The interpreter's environment, "NAME=VALUE" entries in their order, which
// every started program gets. Names are found regardless of letter case.
class Environment {
 public:
  explicit Environment(std::vector<std::string> entries);

  // Empty when the variable is not set.
  std::string value(std::string_view name) const;
  // SET's rule: the name in upper case; an empty value removes the variable.
  void set(std::string_view name, std::string_view value);
  const std::vector<std::string>& entries() const { return entries_; }

 private:
  // The position of the variable's entry; the end when it is not set.
  std::size_t indexOf(std::string_view name) const;

  std::vector<std::string> entries_;
};

}  // namespace quild::command
