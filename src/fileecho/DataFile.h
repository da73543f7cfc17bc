#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "fileecho/Problem.h"
#include "fileecho/QueueRoles.h"
#include "fileecho/SpoolFolders.h"

namespace quild::fileecho {

// The file being hatched, as it was read.
struct DataFile {
  std::string path;  // its absolute host path
  std::string name;  // as it stands on disk, which is the name the mailer sends
  std::uint64_t size = 0;
  std::int64_t modified = 0;  // Unix time
  std::uint32_t crc = 0;
};

// The file being hatched, held open once it is read, with the open file
// whose bytes go to the links' spool folders: the download itself, when
// only this user may write it and binkd's group may read it (a hard link of
// it then costs no space), else a private copy of it in the spool, made as
// it was read.
class HeldData {
 public:
  HeldData(const QueueRoles& host, DataFile file, int handle) : host_(host), file_(std::move(file)), handle_(handle) {}
  ~HeldData();
  HeldData(HeldData&& other) noexcept;
  HeldData& operator=(HeldData&&) = delete;
  HeldData(const HeldData&) = delete;
  HeldData& operator=(const HeldData&) = delete;

  const DataFile& file() const { return file_; }
  int source() const { return copy_ >= 0 ? copy_ : handle_; }
  bool copied() const { return copy_ >= 0; }
  // Where a link of the download cannot be made (another file system, or
  // one the system does not let this user link): a private copy takes its
  // place, read again and checked to hold the bytes read before.
  std::optional<Problem> copyInstead(SpoolFolders& spool);

 private:
  friend Result<HeldData> readDataFile(const QueueRoles&, SpoolFolders&, const std::optional<std::string>&,
                                       std::string_view);

  const QueueRoles& host_;
  DataFile file_;
  int handle_ = -1;
  int copy_ = -1;  // a file without a name until the spool folders have it
};

// How often a file whose size or time changes while it is read is read
// again before it is refused: it is still being written.
inline constexpr int kDataReadings = 3;

// Reads the file `name` (a plain 8.3 name) in the folder `folder` (a DOS name
// or a host path; nothing: the current folder). It is opened once, and its
// size and CRC are those of the bytes read through that one descriptor, in
// a reading during which its size and modification time stayed as they
// were. Only an ordinary file whose name on disk is a plain 8.3 name is
// taken, and only when its path can stand on a line of a flow file.
Result<HeldData> readDataFile(const QueueRoles& host, SpoolFolders& spool, const std::optional<std::string>& folder,
                              std::string_view name);

// Whether the host path `path` can stand on a line of a flow file: it begins
// with "/" and holds no control code, which would break the line.
bool listablePath(std::string_view path);

}  // namespace quild::fileecho
