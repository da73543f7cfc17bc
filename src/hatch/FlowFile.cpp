#include "hatch/FlowFile.h"

#include <algorithm>
#include <array>
#include <optional>

#include "hatch/FlowLines.h"
#include "hatch/Reasons.h"

namespace quild::hatch {

namespace {

using platform::DosError;

constexpr std::size_t kChunk = 1 << 16;

// The bytes that went in, or why not all did.
DosError written(const platform::IoResult& put, std::size_t size) {
  if (put.error != DosError::None) return put.error;
  return put.count == size ? DosError::None : DosError::DirectoryFull;
}

// The first `size` bytes of the open file `handle`.
Result<std::string> contentOf(platform::Handles& handles, int handle, std::uint64_t size, const std::string& path) {
  std::string bytes;
  std::array<char, kChunk> chunk{};
  while (bytes.size() < size) {
    const platform::IoResult got = handles.readAt(handle, bytes.size(), chunk);
    const DosError error = got.error == DosError::None && got.count == 0 ? DosError::GeneralFailure : got.error;
    if (error != DosError::None) return Problem{"cannot read the flow file " + path + " (" + reasonText(error) + ")"};
    bytes.append(chunk.data(), std::min<std::uint64_t>(got.count, size - bytes.size()));
  }
  return bytes;
}

// Writes `lines` at the end of the file and syncs it; on a fault the file is
// cut back to `size`, the length it had.
std::optional<Problem> appendSynced(platform::Handles& handles, int handle, std::uint64_t size,
                                    const std::string& lines, const std::string& path) {
  DosError error = written(handles.write(handle, lines), lines.size());
  if (error == DosError::None) error = handles.sync(handle);
  if (error == DosError::None) return std::nullopt;
  Problem problem{"cannot write to the flow file " + path + " (" + reasonText(error) + ")"};
  // The busy flag keeps every other program away, so the file still ends
  // where it ended before.
  const DosError cut = handles.truncate(handle, size);
  if (cut != DosError::None) problem.text += "; part of a line may stay (" + reasonText(cut) + ")";
  return problem;
}

}  // namespace

bool listsTic(std::string_view bytes, std::string_view ticPath) {
  while (!bytes.empty()) {
    const auto end = bytes.find('\n');
    std::string_view line = bytes.substr(0, end);
    bytes.remove_prefix(end == std::string_view::npos ? bytes.size() : end + 1);
    if (line.ends_with('\r')) line.remove_suffix(1);
    if (line.size() == ticPath.size() + 1 && (line[0] == '^' || line[0] == '~') && line.substr(1) == ticPath) {
      return true;
    }
  }
  return false;
}

Result<FlowAppend> appendFlowLines(platform::Spooling& spooling, platform::Handles& handles, const std::string& path,
                                   std::string_view dataPath, std::string_view ticPath) {
  const platform::OpenResult flow = spooling.openToAppend(path);
  if (flow.error != DosError::None) {
    return Problem{"cannot write to the flow file " + path + " (" + reasonText(flow.error) + ")"};
  }
  const auto content = contentOf(handles, flow.handle, flow.size, path);
  Result<FlowAppend> result = FlowAppend::AlreadyListed;
  if (const auto* problem = std::get_if<Problem>(&content)) {
    result = *problem;
  } else if (const std::string& bytes = std::get<std::string>(content); !listsTic(bytes, ticPath)) {
    const std::optional<char> lastByte = bytes.empty() ? std::nullopt : std::optional<char>(bytes.back());
    const auto problem = appendSynced(handles, flow.handle, flow.size, flowLines(lastByte, dataPath, ticPath), path);
    result = problem ? Result<FlowAppend>(*problem) : FlowAppend::Appended;
  }
  handles.close(flow.handle);
  return result;
}

}  // namespace quild::hatch
