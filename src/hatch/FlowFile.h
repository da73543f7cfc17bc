#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "hatch/Problem.h"
#include "platform/Handles.h"
#include "platform/Spooling.h"

namespace quild::hatch {

// Appends the lines of one hatch (see FlowLines.h) to the link's flow file at
// the host path `path`, made when missing. What is there stays as it is,
// other programs' lines included; a write that fails or stops short is cut
// off again, so the file never keeps half a line of ours.
std::optional<Problem> appendFlowLines(platform::Spooling& spooling, platform::Handles& handles, const std::string& path,
                                       std::string_view dataPath, std::string_view ticPath);

}  // namespace quild::hatch
