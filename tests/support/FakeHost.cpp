/*
 * Answers file and program calls with fixed refusals that depend on no earlier call; the query for
 * a current directory is the one that looks at its argument.
 */
#include "support/FakeHost.h"

namespace quild::test {

using platform::DosError;

platform::OpenResult FakeHost::open(std::string_view, platform::Access) { return {DosError::FileNotFound}; }
DosError FakeHost::create(std::string_view) { return DosError::PathNotFound; }
platform::IoResult FakeHost::read(int, std::span<char>) { return {DosError::Other, 0}; }
platform::IoResult FakeHost::write(int, std::string_view) { return {DosError::Other, 0}; }
DosError FakeHost::truncate(int) { return DosError::Other; }
DosError FakeHost::close(int) { return DosError::Other; }
platform::FindResult FakeHost::find(std::string_view) { return {DosError::FileNotFound, {}}; }
DosError FakeHost::remove(std::string_view) { return DosError::FileNotFound; }
// Drive C has the empty string as its directory, which is not the same as nullopt, the answer for
// another letter; a lower-case 'c' gets nullopt too.
std::optional<std::string> FakeHost::currentDirectory(char drive) {
  if (drive != 'C') return std::nullopt;
  return std::string();
}
DosError FakeHost::runProgram(std::string_view, const std::vector<std::string>&) { return DosError::FileNotFound; }

}  // namespace quild::test
