#pragma once

#include <compare>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "fileecho/Problem.h"
#include "tick/TickRoles.h"

namespace quild::tick {

// A file that was filed or passed on: its area, its name (both upper case)
// and its Crc. The same three again are a duplicate.
struct FiledKey {
  std::string area;
  std::string file;
  std::uint32_t crc = 0;

  friend auto operator<=>(const FiledKey&, const FiledKey&) = default;
};

FiledKey filedKey(std::string_view area, std::string_view file, std::uint32_t crc);

// Its line in the record: "NEWFILES GAME.ZIP 1A2B3C4D" and LF.
std::string recordLine(const FiledKey& key);

// The keys of the record's lines, oldest first; a line that is not one (a
// line cut short by a crash) is passed over.
std::vector<FiledKey> readRecordLines(std::string_view bytes);

// The record keeps this many files; once it holds more, it is written anew
// with the newest kKeptAfterTrim of them.
inline constexpr std::size_t kMostFiled = 20000;
inline constexpr std::size_t kKeptAfterTrim = 10000;

// The record of what was filed, "quild-tick.filed" in the TIC folder: each
// file added is on the disk before add returns, so that a crash later in the
// toss never lets the same file in twice.
class FiledRecord {
 public:
  // Reads the record of the TIC folder `folder` (a host path, open as
  // `handle`); no record yet is an empty one.
  static fileecho::Result<FiledRecord> read(TickRoles& host, const std::string& folder, int handle);

  bool contains(const FiledKey& key) const { return keys_.contains(key); }
  std::optional<fileecho::Problem> add(TickRoles& host, const FiledKey& key);

 private:
  std::optional<fileecho::Problem> trim(TickRoles& host);

  std::string folder_;
  int handle_ = -1;
  bool endsWithLine_ = true;  // its last line has its LF
  std::vector<FiledKey> order_;
  std::set<FiledKey> keys_;
};

inline constexpr std::string_view kRecordName = "quild-tick.filed";

}  // namespace quild::tick
