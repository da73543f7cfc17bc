#include "hatch/ConfigurationFile.h"

#include <array>

#include "hatch/Reasons.h"

namespace quild::hatch {

using platform::DosError;

Result<Configuration> readConfiguration(platform::Disk& disk, platform::Handles& handles, const std::string& name) {
  const platform::OpenResult opened = disk.open(name);
  if (opened.error != DosError::None) {
    return Problem{"cannot read the configuration " + name + " (" + reasonText(opened.error) + ")"};
  }
  std::string bytes;
  std::array<char, 4096> chunk{};
  DosError error = opened.isDevice ? DosError::AccessDenied : DosError::None;
  while (error == DosError::None) {
    const platform::IoResult got = handles.read(opened.handle, chunk);
    error = got.error;
    if (error != DosError::None || got.count == 0) break;
    bytes.append(chunk.data(), got.count);
  }
  handles.close(opened.handle);
  if (error != DosError::None) return Problem{"cannot read the configuration " + name + " (" + reasonText(error) + ")"};
  auto parsed = parseConfiguration(name, bytes);
  if (auto* fault = std::get_if<ConfigurationError>(&parsed)) return Problem{std::move(fault->message)};
  return std::get<Configuration>(std::move(parsed));
}

}  // namespace quild::hatch
