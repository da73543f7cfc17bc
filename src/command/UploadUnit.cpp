#include "command/UploadUnit.h"

#include <utility>

#include "platform/DosNames.h"

namespace quild::command {

void UploadUnit::open(std::string source, std::optional<platform::FileId> file, bool copied) {
  source_ = std::move(source);
  file_ = file;
  copied_ = copied;
  open_ = true;
  ++opened_;
}

// After a failed copy the source is held already, for the copy's reason.
void UploadUnit::commandFailed(Mark mark, CopyHolds& holds, const std::string& status) const {
  if (mark == 0 || mark != this->mark() || !copied_) return;
  const CopyHold why{CopyHold::Cause::Command, status};
  holds.hold(source_, why);
  if (file_) holds.hold(*file_, why);
}

// The same file by any spelling, or the same name as written.
void UploadUnit::deleting(const std::string& name, std::optional<platform::FileId> file) {
  if (!open_) return;
  if ((file && file == file_) || platform::dosUpperCase(name) == platform::dosUpperCase(source_)) open_ = false;
}

}  // namespace quild::command
