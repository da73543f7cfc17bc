/*
 * Holds one link's flow file open from reading to closing. open takes in the bytes present at that
 * moment; then append writes through the same handle, or replace builds a new file and swaps it in
 * under the entry's name. Both set written_ on success, and the destructor goes by it when
 * deciding whether a file made here stays.
 */
#include "fileecho/FlowFile.h"

#include <algorithm>
#include <array>
#include <utility>

#include "fileecho/FlowLines.h"
#include "fileecho/Reasons.h"

namespace quild::fileecho {

namespace {

using platform::DosError;

constexpr std::size_t kChunk = 1 << 16;

// The bytes that went in, or why not all did.
DosError written(const platform::IoResult& put, std::size_t size) {
  if (put.error != DosError::None) return put.error;
  // A short count without an error still means that bytes are missing, so it becomes an error as
  // well.
  return put.count == size ? DosError::None : DosError::DirectoryFull;
}

Problem unwritable(const std::string& path, DosError error) {
  return {"cannot write to the flow file " + path + " (" + reasonText(error) + ")"};
}

}  // namespace

bool listsTic(std::string_view bytes, std::string_view ticPath) {
  const auto lines = flowFileLines(bytes);
  return std::any_of(lines.begin(), lines.end(), [&](const FlowLine& line) {
    return (line.directive == '^' || line.directive == '~') && line.path == ticPath;
  });
}

Result<FlowFile> FlowFile::open(const QueueRoles& host, const platform::SpoolFolder& folder, const std::string& entry,
                                const platform::Sharing& sharing) {
  platform::OpenResult opened = host.spooling.openToAppend(folder, entry, sharing);
  if (opened.error != DosError::None) return unwritable(folder.path + '/' + entry, opened.error);
  FlowFile flow(host, folder, entry, sharing, std::move(opened));
  std::array<char, kChunk> chunk{};
  // The size found at opening sets the end: 100000 bytes take a chunk of 65536 and one of 34464,
  // if reads come back full.
  while (flow.bytes_.size() < flow.opened_.size) {
    const platform::IoResult got = host.handles.readAt(flow.opened_.handle, flow.bytes_.size(), chunk);
    // No bytes before that end means the file is shorter than its size said. Without an error here
    // the loop would go on for ever.
    const DosError error = got.error == DosError::None && got.count == 0 ? DosError::GeneralFailure : got.error;
    if (error != DosError::None) {
      return Problem{"cannot read the flow file " + flow.path() + " (" + reasonText(error) + ")"};
    }
    flow.bytes_.append(chunk.data(), std::min<std::uint64_t>(got.count, flow.opened_.size - flow.bytes_.size()));
  }
  return flow;
}

FlowFile::FlowFile(FlowFile&& other) noexcept
    : host_(other.host_),
      folder_(other.folder_),
      entry_(std::move(other.entry_)),
      sharing_(other.sharing_),
      opened_(std::exchange(other.opened_, {})),
      bytes_(std::move(other.bytes_)),
      written_(other.written_) {}

FlowFile::~FlowFile() {
  // A moved-from object has given its open file away and must neither close it nor remove the
  // entry.
  if (opened_.handle < 0) return;
  host_.handles.close(opened_.handle);
  // What this run made and left empty would ask the mailer for a call.
  if (opened_.created && !written_) host_.spooling.removeFile(folder_, entry_);
}

std::optional<Problem> FlowFile::append(std::string_view lines) {
  const DosError error = written(host_.handles.write(opened_.handle, lines), lines.size());
  if (error == DosError::None) {
    written_ = true;
    return std::nullopt;
  }
  Problem problem = unwritable(path(), error);
  // The busy flag keeps every other program away, so the file still ends
  // where it ended before.
  const DosError cut = host_.handles.truncate(opened_.handle, opened_.size);
  if (cut != DosError::None) problem.text += "; part of a line may stay (" + reasonText(cut) + ")";
  return problem;
}

std::optional<Problem> FlowFile::replace(std::string_view content) {
  const platform::OpenResult made = host_.spooling.createUnnamed(folder_, sharing_);
  if (made.error != DosError::None) return unwritable(path(), made.error);
  DosError error = written(host_.handles.write(made.handle, content), content.size());
  if (error == DosError::None) error = host_.spooling.replaceFile(made.handle, folder_, entry_);
  // Whether the write or the swap failed, the new file has no name yet and is dropped, and the
  // entry keeps its old content.
  if (error != DosError::None) {
    host_.spooling.discardUnnamed(made.handle);
    return unwritable(path(), error);
  }
  host_.handles.close(made.handle);
  // The entry now names the new file; without this the destructor would remove it whenever open
  // had created the entry.
  written_ = true;
  return std::nullopt;
}

}  // namespace quild::fileecho
