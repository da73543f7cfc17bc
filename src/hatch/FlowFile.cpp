#include "hatch/FlowFile.h"

#include <array>

#include "hatch/FlowLines.h"
#include "hatch/Reasons.h"

namespace quild::hatch {

namespace {

using platform::DosError;

// The bytes that went in, or why not all did.
DosError written(const platform::IoResult& put, std::size_t size) {
  if (put.error != DosError::None) return put.error;
  return put.count == size ? DosError::None : DosError::DirectoryFull;
}

}  // namespace

std::optional<Problem> appendFlowLines(platform::Spooling& spooling, platform::Handles& handles, const std::string& path,
                                       std::string_view dataPath, std::string_view ticPath) {
  const platform::OpenResult flow = spooling.openToAppend(path);
  if (flow.error != DosError::None) {
    return Problem{"cannot write to the flow file " + path + " (" + reasonText(flow.error) + ")"};
  }
  std::optional<char> lastByte;
  if (flow.size > 0) {
    std::array<char, 1> last{};
    const platform::IoResult got = handles.readAt(flow.handle, flow.size - 1, last);
    const DosError error = got.error == DosError::None && got.count != 1 ? DosError::GeneralFailure : got.error;
    if (error != DosError::None) {
      handles.close(flow.handle);
      return Problem{"cannot read the flow file " + path + " (" + reasonText(error) + ")"};
    }
    lastByte = last[0];
  }
  const std::string lines = flowLines(lastByte, dataPath, ticPath);
  const DosError error = written(handles.write(flow.handle, lines), lines.size());
  std::optional<Problem> problem;
  if (error != DosError::None) {
    problem = Problem{"cannot write to the flow file " + path + " (" + reasonText(error) + ")"};
    // The busy flag keeps every other program away, so the file still ends
    // where it ended before.
    const DosError cut = handles.truncate(flow.handle, flow.size);
    if (cut != DosError::None) problem->text += "; part of a line may stay (" + reasonText(cut) + ")";
  }
  handles.close(flow.handle);
  return problem;
}

}  // namespace quild::hatch
