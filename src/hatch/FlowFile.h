#pragma once

#include <string>
#include <string_view>

#include "hatch/Problem.h"
#include "platform/Handles.h"
#include "platform/Spooling.h"

namespace quild::hatch {

enum class FlowAppend { Appended, AlreadyListed };

// Appends the lines of one hatch (see FlowLines.h) to the link's flow file at
// the host path `path`, made when missing, and syncs it to the disk; unless
// the file lists the TIC already, as "^" or (once the mailer sent it) "~" and
// its path, which is left as it is. What is there stays as it is, other
// programs' lines included; a write or sync that fails or stops short is cut
// off again, so the file never keeps half a line of ours. To be called under
// the link's busy flag.
Result<FlowAppend> appendFlowLines(platform::Spooling& spooling, platform::Handles& handles, const std::string& path,
                                   std::string_view dataPath, std::string_view ticPath);

// Whether the flow file's bytes `bytes` list the TIC at `ticPath`, as above.
bool listsTic(std::string_view bytes, std::string_view ticPath);

}  // namespace quild::hatch
