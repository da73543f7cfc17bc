#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "driver/UploadNames.h"

namespace quild {

// A translated entry of the listing: its file's name, the upload it named,
// and where its line stood in the listing, line end included.
struct NotedEntry {
  std::string fileName;
  std::string upload;  // the upload folder's entry; empty when the folder could not be read
  std::uint64_t start = 0;
  std::uint64_t end = 0;
};

// What the translation notes of the listing's entries, so that once the
// batch file has run the lines of those whose uploads are still there can go
// back into the listing. Only an entry whose upload was there when the
// translation began can be left behind by the batch file, so only those are
// noted: a listing of a million entries beside an empty upload folder costs
// a count.
class ListingLedger {
 public:
  explicit ListingLedger(UploadNames before) : before_(std::move(before)) {}

  // Whether an entry's place in the listing is wanted: only while the upload
  // folder holds files, or could not be read.
  bool wantsPlaces() const { return !before_.known() || !before_.empty(); }
  // One translated entry; with the place of its line while that is wanted.
  void count() { ++entries_; }
  void note(std::string_view fileName, std::uint64_t start, std::uint64_t end);

  std::size_t entries() const { return entries_; }
  // The noted entries whose uploads `after` still holds, in listing order;
  // when either look at the folder failed, every noted entry whose name
  // still leads to a file, or all of them, so that no line is dropped that
  // may not be done.
  std::vector<NotedEntry> kept(const UploadNames& after) const;

 private:
  UploadNames before_;
  std::size_t entries_ = 0;
  std::vector<NotedEntry> noted_;
};

}  // namespace quild
