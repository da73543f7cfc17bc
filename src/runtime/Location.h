#pragma once

#include <cstdint>

namespace quild {

// The program's two modules: the main one and the word splitter.
enum class Module : std::uint8_t { Quild, Parser };

// Where the run is: the module and the statement that `checkBreak` last saw.
struct Location {
  Module module = Module::Quild;
  std::uint16_t statement = 0;
};

}  // namespace quild
