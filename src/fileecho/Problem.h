#pragma once

#include <string>
#include <variant>

namespace quild::fileecho {

// What went wrong in a step of a hatch, in the words its message uses.
struct Problem {
  std::string text;
};

// A step's value, or why there is none.
template <typename Value>
using Result = std::variant<Value, Problem>;

}  // namespace quild::fileecho
