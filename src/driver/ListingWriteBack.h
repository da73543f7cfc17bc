#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "driver/ListingLedger.h"
#include "runtime/RunContext.h"
#include "runtime/TextFiles.h"

namespace quild {

// What became of the listing once the batch file had run.
struct ListingOutcome {
  std::size_t entries = 0;             // translated
  std::vector<std::string> keptNames;  // of the entries whose uploads are still there
  bool added = false;                  // lines were appended to the listing during the run
  bool failed = false;                 // what should stand in it could not be put there
};

// The listing from its read until the batch file has run: the very file that
// was read, held open, since a file that others write into is never opened
// by its name again; afterwards the lines of the uploads still there and
// what was appended to it meanwhile are put back into it.
class ListingWriteBack {
 public:
  // `name` is the listing's normalised name, `shown` the name as the control
  // file gives it, for the lines on standard error.
  ListingWriteBack(const RunContext::Roles& host, std::string name, std::string shown, KeptFile file);
  ~ListingWriteBack();
  ListingWriteBack(const ListingWriteBack&) = delete;
  ListingWriteBack& operator=(const ListingWriteBack&) = delete;

  // After the batch file: the lines of `kept`, each as it stood in the file,
  // then the bytes appended while the batch file ran. Where the batch file's
  // DEL took the listing away they go into a new one, or at the end of the
  // one the board has made meanwhile; where it did not, they take the old
  // one's place, which goes when nothing is left for it to hold. A failure is
  // reported on standard error, with the lines that could not be put back.
  ListingOutcome restore(const std::vector<NotedEntry>& kept);

 private:
  bool readBack(std::uint64_t from, std::uint64_t length, std::string& into, platform::DosError& error);
  // The bytes into whatever stands at the listing's name now; whether that
  // was the file read, whose late appends then have to follow.
  platform::DosError place(const std::string& bytes, bool& tookOldPlace);
  // What a new file's naming found: done, a failure, or the name changed
  // under it (another file there, or none to replace), to be looked at again.
  struct Made {
    platform::DosError error = platform::DosError::None;
    bool lookAgain = false;
  };
  Made makeFile(const std::string& bytes, bool replacing);
  platform::DosError appendTo(const std::string& bytes);
  std::string_view lineEnd() const { return file_.linuxLineEnds ? "\n" : "\r\n"; }
  void reportFailure(std::string_view what, platform::DosError error, const std::string& bytes);

  RunContext::Roles host_;
  std::string name_;
  std::string folder_;
  std::string shown_;
  KeptFile file_;
};

}  // namespace quild
