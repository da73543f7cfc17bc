#pragma once

#include <string>
#include <vector>

#include "driver/Settings.h"
#include "runtime/RunContext.h"
#include "runtime/WordSplitter.h"

namespace quild {

// What the listing's entries would meet in the download folder, looked at
// before a run: each entry whose copy would be refused there (a folder, a
// link or anything but a file or a device under its name, or a file without
// its owner's write bit, as an older read-only download is) gives one line
// naming the listing's line and the download file, "C:\UP\FILES.BBS:3:
// GAME.ZIP: ...". Such an upload stays in the upload folder, its line in the
// listing, every night until it is mended. The listing is read as the run
// reads it, and not at all when it is not there; nothing is changed.
std::vector<std::string> refusedCopies(RunContext& run, const Settings& settings, WordTable& words);

}  // namespace quild
