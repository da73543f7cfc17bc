/*
 * Reads the whole file, then parses its bytes, and turns both kinds of failure into a Problem: a
 * read error gets its text here, while a parse error's own message is moved out unchanged.
 */
#include "hatch/ConfigurationFile.h"

#include "hatch/Reasons.h"
#include "hatch/WholeFile.h"

namespace quild::hatch {

using platform::DosError;

Result<Configuration> readConfiguration(platform::Disk& disk, platform::Handles& handles, const std::string& name) {
  const WholeFile file = readWholeFile(disk, handles, name);
  if (file.error != DosError::None) {
    return Problem{"cannot read the configuration " + name + " (" + reasonText(file.error) + ")"};
  }
  auto parsed = parseConfiguration(name, file.bytes);
  if (auto* fault = std::get_if<ConfigurationError>(&parsed)) return Problem{std::move(fault->message)};
  return std::get<Configuration>(std::move(parsed));
}

}  // namespace quild::hatch
