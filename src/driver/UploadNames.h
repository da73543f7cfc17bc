#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/Disk.h"
#include "platform/FoldedNames.h"
#include "runtime/Text.h"

namespace quild {

// The entries of the upload folder at one moment, as the listing's names
// lead to them.
class UploadNames {
 public:
  // The folder `uploadDir` ("C:\UP\", or empty for the current folder) as
  // it is now, but for the listing `listName`, which names no upload. While
  // the listing is there, a folder that seems to hold nothing could not be
  // read; afterwards a folder that is not there, or empty, holds no upload.
  enum class Listing { There, Maybe };
  static UploadNames read(platform::Disk& disk, const Text& uploadDir, const Text& listName, Listing listing);

  // Whether the folder could be read.
  bool known() const { return known_; }
  bool empty() const { return names_.size() == 0; }
  // The entry that a listing's name leads to, as an open finds it: the
  // spelling as written first, else the first in byte order; nothing when
  // none does.
  std::optional<std::string> entryFor(std::string_view name) const;
  // Whether the folder holds `entry`, spelled exactly so.
  bool holds(std::string_view entry) const;

 private:
  bool known_ = false;
  platform::FoldedNames names_;
};

}  // namespace quild
