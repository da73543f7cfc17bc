#pragma once

#include "driver/Settings.h"
#include "runtime/RunContext.h"
#include "runtime/WordSplitter.h"

namespace quild {

// What a run needs of the board, looked at before anything is changed (for
// --check and --dry-run): drive C: mapped; the upload, download and batch
// file's folders there, with the right to make and delete files in them;
// no entry of the listing whose copy the download folder would refuse; the
// Hatch program there and startable, and when it is quild-hatch, its own
// check of the area the Hatch lines name. Each problem is one line on
// standard error naming the control file and the statement to fix (the
// listing and its line, for an entry). Changes nothing; whether a problem
// was found.
bool findProblems(RunContext& run, const Settings& settings, WordTable& words, const Text& controlName);

}  // namespace quild
