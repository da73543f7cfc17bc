#pragma once

#include <functional>
#include <span>
#include <string>
#include <string_view>

namespace quild::cli {

// What a command line asks of its program before any work: the work itself,
// the help text, the version, or nothing but a usage error.
enum class Request { Run, Help, Version, Usage };

// One of a program's own options that takes no value, as "--dry-run": the
// word sets `*given`.
struct Flag {
  std::string_view word;
  bool* given;
};

// What the reader does after an operand: read the words after it as options
// again (GNU permutation), or leave them all to the operand's reader.
enum class Next { ReadOn, TakeTheRest };

// Called with the words from an operand to the end of the line.
using OperandReader = std::function<Next(std::span<const std::string> fromOperand)>;

struct Reading {
  // The first --help, --version or unknown option decides.
  Request request = Request::Run;
  // The first unknown option, wherever it stands (after --help too).
  std::string refused;
};

// Reads GNU long options: words that begin with "--" are options up to a
// word "--", which ends them; "--help", "--version" and `flags` are known,
// and an option is written whole (no abbreviations). Every other word, and
// every word after "--", is an operand, handed to `operands`.
Reading readLongOptions(std::span<const std::string> words, std::span<const Flag> flags,
                        const OperandReader& operands);

}  // namespace quild::cli
