/*
 * Puts spooling calls to the plan before the real spooling sees them, and reports the folders and
 * files it opens back to the plan. There are two families of calls: those on an entry of an open
 * folder, logged with the folder's path by the member fault(), and those on a plain name, logged
 * through the free helper entry(). In both, a planned error returns before the real call, and a
 * planned None lets it go on. Overloads of the two families share a log word, so a plan tells them
 * apart only by the text after it.
 */
#include "support/CountingSpooling.h"

namespace quild::test {

using platform::DosError;
using platform::OpenResult;
using platform::SpoolFolder;

namespace {

// Tells a fault that must fail the call from None, which only means a short transfer and has no
// meaning for the calls here. After a true answer the optional holds an error and may be
// dereferenced.
bool failing(const std::optional<DosError>& error) { return error && *error != DosError::None; }

// For calls on a plain name or handle. Where a parameter is itself called `entry` it hides this
// helper, and the member fault() builds the text instead.
std::string entry(const char* call, std::string_view name) { return std::string(call) + ' ' + std::string(name); }

}  // namespace

std::optional<DosError> CountingSpooling::fault(const char* call, const SpoolFolder& folder, std::string_view entry) {
  std::string text = std::string(call) + ' ' + folder.path;
  // An empty entry stands for the folder itself and adds no slash: "list" on /spool gives "list
  // /spool", while "append" with the entry a.pkt gives "append /spool/a.pkt".
  if (!entry.empty()) text += '/' + std::string(entry);
  return plan_.fault(std::move(text));
}

SpoolFolder CountingSpooling::opened(SpoolFolder folder) {
  // The plan takes an OpenResult, so one is built from the folder's handle just to report it; the
  // folder itself is returned unchanged. A folder that failed to open has no handle to report.
  if (folder.error == DosError::None) plan_.opened({DosError::None, folder.handle});
  return folder;
}

SpoolFolder CountingSpooling::openFolder(std::string_view name) {
  if (const auto error = plan_.fault("folder " + std::string(name)); failing(error)) return {*error};
  return opened(real_.openFolder(name));
}

SpoolFolder CountingSpooling::openSubfolder(const SpoolFolder& folder, std::string_view entry,
                                            const platform::Sharing* make) {
  // `make` is not logged, so an open that may create the subfolder reads the same in the log as
  // one that may not.
  if (const auto error = fault("subfolder", folder, entry); failing(error)) return {*error};
  return opened(real_.openSubfolder(folder, entry, make));
}

SpoolFolder CountingSpooling::makeFolder(const SpoolFolder& folder, std::string_view entry,
                                         const platform::Sharing& sharing) {
  if (const auto error = fault("mkdir", folder, entry); failing(error)) return {*error};
  return opened(real_.makeFolder(folder, entry, sharing));
}

platform::FolderListing CountingSpooling::listFolder(const SpoolFolder& folder) {
  // The empty entry makes the log line name the folder alone.
  if (const auto error = fault("list", folder, {}); failing(error)) return {*error, {}};
  return real_.listFolder(folder);
}

DosError CountingSpooling::removeFolder(const SpoolFolder& folder, std::string_view entry) {
  if (const auto error = fault("rmdir", folder, entry); failing(error)) return *error;
  return real_.removeFolder(folder, entry);
}

DosError CountingSpooling::syncFileSystem(const SpoolFolder& folder) {
  if (const auto error = fault("syncfs", folder, {}); failing(error)) return *error;
  return real_.syncFileSystem(folder);
}

OpenResult CountingSpooling::createExclusive(const SpoolFolder& folder, std::string_view entry,
                                             const platform::Sharing& sharing) {
  if (const auto error = fault("exclusive", folder, entry); failing(error)) return {*error};
  return plan_.opened(real_.createExclusive(folder, entry, sharing));
}

OpenResult CountingSpooling::createUnnamed(const SpoolFolder& folder, const platform::Sharing& sharing) {
  // The file has no name yet, so the line can only give its folder; the name shows up later, in
  // the "name" or "replace" line.
  if (const auto error = fault("unnamed", folder, {}); failing(error)) return {*error};
  return plan_.opened(real_.createUnnamed(folder, sharing));
}

DosError CountingSpooling::nameFile(int handle, const SpoolFolder& folder, std::string_view entry) {
  // A refused naming leaves `handle` open and the file unnamed, so the caller still has to discard
  // it.
  if (const auto error = fault("name", folder, entry); failing(error)) return *error;
  return real_.nameFile(handle, folder, entry);
}

DosError CountingSpooling::replaceFile(int handle, const SpoolFolder& folder, std::string_view entry) {
  if (const auto error = fault("replace", folder, entry); failing(error)) return *error;
  return real_.replaceFile(handle, folder, entry);
}

DosError CountingSpooling::discardUnnamed(int handle) {
  // Told first, because the handle is given up whether or not the discard is made to fail. The
  // answer is not needed: the log word is "discard" in either case.
  plan_.closed(handle);
  if (const auto error = plan_.fault("discard"); failing(error)) {
    // A planned failure skips the real discard, so the handle is closed here to keep it from
    // leaking; the result of that close is dropped in favour of the planned error.
    closer_.close(handle);
    return *error;
  }
  return real_.discardUnnamed(handle);
}

platform::OpenResult CountingSpooling::createUnnamed(std::string_view folder) {
  if (const auto error = plan_.fault(entry("unnamed", folder)); failing(error)) return {*error};
  return plan_.opened(real_.createUnnamed(folder));
}

DosError CountingSpooling::nameFile(int handle, std::string_view name) {
  if (const auto error = plan_.fault(entry("name", name)); failing(error)) return *error;
  return real_.nameFile(handle, name);
}

DosError CountingSpooling::replaceFile(int handle, std::string_view name, platform::FileId replaced) {
  // Only the name is logged; `replaced` goes to the real call, which is not reached when a fault
  // is planned.
  if (const auto error = plan_.fault(entry("replace", name)); failing(error)) return *error;
  return real_.replaceFile(handle, name, replaced);
}

DosError CountingSpooling::carryOver(int replaced, std::uint64_t size, int replacement) {
  // Neither handle nor size is logged, so a plan can pick this call only by its words or its place
  // in the order.
  if (const auto error = plan_.fault("carry over"); failing(error)) return *error;
  return real_.carryOver(replaced, size, replacement);
}

DosError CountingSpooling::syncFolderOf(std::string_view name) {
  if (const auto error = plan_.fault(entry("sync folder", name)); failing(error)) return *error;
  return real_.syncFolderOf(name);
}

platform::OpenResult CountingSpooling::openToAppend(std::string_view name) {
  if (const auto error = plan_.fault(entry("append", name)); failing(error)) return {*error};
  return plan_.opened(real_.openToAppend(name));
}

OpenResult CountingSpooling::openToAppend(const SpoolFolder& folder, std::string_view entry,
                                          const platform::Sharing& sharing) {
  // Same word as the append by plain name, but here the text is the folder's path, a slash and the
  // entry.
  if (const auto error = fault("append", folder, entry); failing(error)) return {*error};
  return plan_.opened(real_.openToAppend(folder, entry, sharing));
}

OpenResult CountingSpooling::openLocked(const SpoolFolder& folder, std::string_view entry,
                                        const platform::Sharing& sharing) {
  if (const auto error = fault("locked", folder, entry); failing(error)) return {*error};
  return plan_.opened(real_.openLocked(folder, entry, sharing));
}

OpenResult CountingSpooling::openToRead(const SpoolFolder& folder, std::string_view entry) {
  if (const auto error = fault("read", folder, entry); failing(error)) return {*error};
  return plan_.opened(real_.openToRead(folder, entry));
}

DosError CountingSpooling::removeFile(const SpoolFolder& folder, std::string_view entry) {
  if (const auto error = fault("remove", folder, entry); failing(error)) return *error;
  return real_.removeFile(folder, entry);
}

DosError CountingSpooling::removeStale(const SpoolFolder& folder, std::string_view entry,
                                       const std::function<bool(std::string_view)>& stale) {
  // When this fails, `stale` is never called and the entry stays.
  if (const auto error = fault("stale", folder, entry); failing(error)) return *error;
  return real_.removeStale(folder, entry, stale);
}

void CountingSpooling::removeLeftovers(const SpoolFolder& folder) {
  // There is no result to carry an error, so a planned one just leaves the leftovers where they
  // are, and the caller cannot tell.
  if (failing(fault("leftovers", folder, {}))) return;
  real_.removeLeftovers(folder);
}

platform::FileState CountingSpooling::fileState(int handle) {
  // The hook runs before the fault is asked for, so it runs even for a look that then fails. An
  // empty std::function throws when called, hence the test.
  if (beforeState) beforeState();
  if (const auto error = plan_.fault("state"); failing(error)) return {*error};
  return real_.fileState(handle);
}

bool CountingSpooling::processRuns(int processId, std::uint64_t started) {
  // The fault's answer is dropped on purpose: a bool cannot carry an error, so the call is counted
  // and the real answer given. `started` is not logged.
  plan_.fault("process " + std::to_string(processId));
  return real_.processRuns(processId, started);
}

}  // namespace quild::test
