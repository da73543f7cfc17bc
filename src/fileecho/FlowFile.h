#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "fileecho/Problem.h"
#include "fileecho/QueueRoles.h"

namespace quild::fileecho {

// A link's flow file, open under the link's busy flag (which keeps every
// other program that keeps to the outbound's rules away): read once, then
// appended to or replaced by a new whole file. Nothing is synced here: the
// caller syncs the file system once every link is done. A file this run
// made and could not write goes again when it closes, since an empty flow
// file asks the mailer for a call.
class FlowFile {
 public:
  // The file `entry` of `folder`, made with `sharing` when missing.
  static Result<FlowFile> open(const QueueRoles& host, const platform::SpoolFolder& folder, const std::string& entry,
                               const platform::Sharing& sharing);
  ~FlowFile();
  FlowFile(FlowFile&& other) noexcept;
  FlowFile& operator=(FlowFile&&) = delete;
  FlowFile(const FlowFile&) = delete;
  FlowFile& operator=(const FlowFile&) = delete;

  const std::string& bytes() const { return bytes_; }
  std::string path() const { return folder_.path + '/' + entry_; }

  // Writes `lines` at the end; a write that fails or stops short is cut off
  // again, so the file never keeps half a line of ours.
  std::optional<Problem> append(std::string_view lines);
  // Puts a file of the bytes `content` in its place, in one step: the
  // mailer, and anyone else, finds the old file or the new one, whole.
  std::optional<Problem> replace(std::string_view content);

 private:
  FlowFile(const QueueRoles& host, const platform::SpoolFolder& folder, std::string entry,
           const platform::Sharing& sharing, platform::OpenResult opened)
      : host_(host), folder_(folder), entry_(std::move(entry)), sharing_(sharing), opened_(std::move(opened)) {}

  const QueueRoles& host_;
  const platform::SpoolFolder& folder_;
  std::string entry_;
  const platform::Sharing& sharing_;
  platform::OpenResult opened_;
  std::string bytes_;
  bool written_ = false;
};

// Whether the flow file's bytes `bytes` list the TIC at `ticPath`, as "^"
// or (once the mailer sent it) "~" and its path.
bool listsTic(std::string_view bytes, std::string_view ticPath);

}  // namespace quild::fileecho
