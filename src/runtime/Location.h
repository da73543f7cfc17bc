#pragma once

#include <cstdint>

#include "runtime/Statements.h"

namespace quild {

// The program's two modules: the main one and the word splitter.
enum class Module : std::uint8_t { Quild, Parser };

// Where the run is: the module and the statement that `checkBreak` last saw.
// Made from a statement of one of the modules' tables, so that a number
// always goes with its own module.
class Location {
 public:
  constexpr Location() = default;
  constexpr Location(QuildStatement statement) : statement_(static_cast<std::uint16_t>(statement)) {}
  constexpr Location(ParserStatement statement)
      : module_(Module::Parser), statement_(static_cast<std::uint16_t>(statement)) {}

  constexpr Module module() const { return module_; }
  constexpr std::uint16_t statement() const { return statement_; }

 private:
  Module module_ = Module::Quild;
  std::uint16_t statement_ = 0;
};

}  // namespace quild
