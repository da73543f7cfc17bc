#pragma once

#include <memory>

#include "platform/NameMapper.h"
#include "platform/Programs.h"
#include "platform/Spawn.h"

namespace quild::platform {

// Programs on Linux: found by the drive map, started with posix_spawn and
// waited for.
class PosixPrograms final : public Programs {
 public:
  explicit PosixPrograms(NameMapper& names) : names_(names) {}

  ProgramResult runProgram(std::string_view program, const std::vector<std::string>& arguments,
                           const std::vector<std::string>& environment, StandardHandles handles) override;
  std::string bundledInterpreter() override;
  bool isQuildHatch(std::string_view path) override;

 private:
  NameMapper& names_;
  std::unique_ptr<const SpawnAttributes> attributes_;  // made at the first start
};

}  // namespace quild::platform
