/*
 * Puts each folder call to the plan before the real folders see it, and reports the handles they
 * open back to the plan. All planned faults pass through one helper that turns them into a real
 * error, so here a fault never lets the call go ahead, unlike in the disk's wrapper.
 */
#include "support/CountingFolders.h"

namespace quild::test {

using platform::DosError;

namespace {

std::string entry(const char* call, std::string_view name) { return std::string(call) + ' ' + std::string(name); }

// The error a planned fault gives; None (a transfer stopping short) does
// not apply to these calls and fails them as Other does.
std::optional<DosError> failure(FaultPlan& plan, std::string logged) {
  // An empty result means the call may go on. Otherwise the value is never None, so callers can
  // return it as it is without looking like a success: a planned None comes back as Other.
  const auto error = plan.fault(std::move(logged));
  if (!error) return std::nullopt;
  return *error == DosError::None ? DosError::Other : *error;
}

// Sets only the error; the handle keeps the default of its type and must not be used.
platform::OpenResult refused(DosError error) {
  platform::OpenResult result;
  result.error = error;
  return result;
}

}  // namespace

platform::OpenResult CountingFolders::openFolder(std::string_view path) {
  if (const auto error = failure(plan_, entry("open folder", path))) return refused(*error);
  return plan_.opened(real_.openFolder(path));
}

platform::FolderNames CountingFolders::list(int folder) {
  // Only a descriptor is given here, so the log line has no name, and calls on different folders
  // look the same in it.
  if (const auto error = failure(plan_, "list")) return {*error, {}};
  return real_.list(folder);
}

platform::OpenResult CountingFolders::openEntry(int folder, std::string_view name) {
  if (const auto error = failure(plan_, entry("open entry", name))) return refused(*error);
  return plan_.opened(real_.openEntry(folder, name));
}

platform::FileKind CountingFolders::entryKind(int folder, std::string_view name) {
  // The result has no room for an error, so which error was planned is lost and the entry just
  // seems to be absent.
  if (failure(plan_, entry("entry kind", name))) return platform::FileKind::Missing;
  return real_.entryKind(folder, name);
}

platform::PlaceResult CountingFolders::place(int file, int from, std::string_view name, int into,
                                             std::string_view target, bool replace) {
  // Both names are logged: placing "a.tmp" as "a.pkt" gives "place a.tmp as a.pkt". `replace` is
  // not logged.
  if (const auto error = failure(plan_, entry("place", name) + " as " + std::string(target))) {
    return {*error, platform::Placing::Renamed};
  }
  return real_.place(file, from, name, into, target, replace);
}

DosError CountingFolders::removeEntry(int folder, std::string_view name, platform::FileId id) {
  if (const auto error = failure(plan_, entry("remove entry", name))) return *error;
  return real_.removeEntry(folder, name, id);
}

platform::OpenResult CountingFolders::createEntry(int folder, std::string_view name) {
  if (const auto error = failure(plan_, entry("create entry", name))) return refused(*error);
  return plan_.opened(real_.createEntry(folder, name));
}

DosError CountingFolders::syncFolder(int folder) {
  if (const auto error = failure(plan_, "sync folder")) return *error;
  return real_.syncFolder(folder);
}

}  // namespace quild::test
