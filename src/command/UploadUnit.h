#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "command/CopyHolds.h"
#include "platform/HostTypes.h"

namespace quild::command {

// The lines from a COPY to the DEL of its source: in a QUILD batch file an
// upload's copy, its Hatch line and its removal. The upload may go only when
// each of them did its part. After a failed copy the unit's programs are not
// run, since they would announce a file that did not arrive; after a good
// copy, a command of the unit that fails holds the source, so that its DEL
// keeps it. One unit is open at a time: it ends at the DEL that names its
// source, at the next COPY, or at the end of the command line (of the batch
// file, when the line starts one).
class UploadUnit {
 public:
  // Which unit is open when a command starts, to tell afterwards whether the
  // command ran inside that one unit; 0 when none is.
  using Mark = std::uint64_t;

  // `file` is what the source led to, when the host could tell.
  void open(std::string source, std::optional<platform::FileId> file, bool copied);
  void end() { open_ = false; }
  Mark mark() const { return open_ ? opened_ : 0; }

  // The source whose copy failed, while that copy's unit is open.
  const std::string* failedCopy() const { return open_ && !copied_ ? &source_ : nullptr; }
  // A command that started and ended inside the unit `mark` failed, as
  // `status` says ("C:\TICK\HATCH ended with status 1"): the source is held.
  void commandFailed(Mark mark, CopyHolds& holds, const std::string& status) const;
  // A DEL reached `name`, the file `file`: the unit ends if that is its source.
  void deleting(const std::string& name, std::optional<platform::FileId> file);

 private:
  std::string source_;
  std::optional<platform::FileId> file_;
  bool copied_ = false;
  bool open_ = false;
  Mark opened_ = 0;
};

}  // namespace quild::command
