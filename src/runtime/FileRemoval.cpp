#include "runtime/FileRemoval.h"

#include "platform/DosNames.h"
#include "runtime/Failure.h"
#include "runtime/FileNames.h"

namespace quild {

namespace {

using platform::DosError;

}  // namespace

void removeFile(RunContext& run, const Text& pattern) {
  const Text completed = normaliseName(pattern, run.host.disk);
  const auto found = run.host.disk.find(completed.view());
  if (found.error != DosError::None) raiseRefusal<Operation::Find>(found.error);
  const std::string_view folder = platform::folderPart(completed.view());
  for (const auto& name : found.names) {
    // The match as the disk spells it, so that the deletion takes this very
    // file; open files go by their normalised names.
    const Text match = concat(Text(folder), Text(name));
    if (run.files.holdsOpen(upperCase(match))) raise(Error::FileAlreadyOpen);
    const DosError removed = run.host.disk.remove(match.view());
    if (removed != DosError::None) raiseRefusal<Operation::Delete>(removed);
  }
}

}  // namespace quild
