#pragma once

#include "runtime/RunContext.h"
#include "runtime/Text.h"

namespace quild {

// Keeps a second run from using the same batch file while this one writes,
// runs and removes it: the folder that holds the batch file is held for the
// life of this object. Nothing is left on the disk, and a run that is killed
// holds nothing any more.
class BatchLock {
 public:
  // Ends the run when another run holds the folder; a folder that cannot be
  // held for another reason stops it with the failure the batch file's own
  // open would meet.
  BatchLock(RunContext& run, const Text& batchName);
  ~BatchLock();
  BatchLock(const BatchLock&) = delete;
  BatchLock& operator=(const BatchLock&) = delete;

 private:
  platform::Handles& handles_;
  int handle_ = -1;
};

}  // namespace quild
