/*
 * Tests for a file by opening it for reading and closing it again, so that the probe itself leaves
 * no handle open.
 */
#include "text/FileProbe.h"

#include "process/DeviceErrors.h"

namespace quild {

void fileExists(platform::Host& host, const Text& name, Int16& found) {
  const std::string_view view = name.view();
  const auto opened = host.open(view.substr(0, view.find('\0')), platform::Access::Read);
  // Must come before the general test below, which would turn a device error into a plain 0.
  if (platform::isCriticalError(opened.error)) raise(deviceError(opened.error));
  if (opened.error != platform::DosError::None) {
    found = Int16(0);
    return;
  }
  host.close(opened.handle);
  found = Int16(-1);
}

}  // namespace quild
