#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "fileecho/OpenFolder.h"
#include "fileecho/Problem.h"
#include "fileecho/QueueRoles.h"
#include "fileecho/SpoolFolders.h"
#include "platform/FoldedNames.h"

namespace quild::fileecho {

// The serial that the TIC folder's serial file keeps, held: the file is
// locked from `take` until the hold goes, so that of all the runs that name
// TICs in the folder (and look for what is left there) one works at a time.
// What a hold names it keeps for itself; `keep` moves the stored serial past
// it.
class TicSerial {
 public:
  // Waits while another run holds the serial (BusyWait.h); with `once`, it
  // does not wait, and a serial held elsewhere is SharingViolation.
  static Result<TicSerial> take(const QueueRoles& host, const SpoolFolders& spool, bool once = false);
  ~TicSerial();
  TicSerial(TicSerial&& other) noexcept;
  TicSerial& operator=(TicSerial&&) = delete;
  TicSerial(const TicSerial&) = delete;
  TicSerial& operator=(const TicSerial&) = delete;

  // Names the file without a name `tic` QHxxxxxx.TIC after the first serial
  // from the next one on whose TIC name, pending record name and spool
  // folder are all free (in any letter case: the folders are read once a
  // hold, and what it names is added), and makes that spool folder: the
  // TIC's base ("QH4B0E88") and the spool folder, open.
  Result<std::pair<std::string, OpenFolder>> name(int tic);
  // Stores the next serial, replacing the serial file in one step: a crash
  // leaves the old one or the new one, never half of either. The new file is
  // not locked, so this lets the hold go: it comes once everything named is
  // listed by its pending record.
  std::optional<Problem> keep();
  // Whether the TIC serial `serial` may be one that a run handed out and
  // never kept, killed before it was done: what it named then is owed to no
  // link, and goes. Only while this hold lasts, since no other run names
  // anything meanwhile.
  bool unkept(std::uint32_t serial) const;

 private:
  TicSerial(const QueueRoles& host, const SpoolFolders& spool, int handle, std::uint32_t next, bool fresh)
      : host_(host), spool_(spool), handle_(handle), next_(next), stored_(next), fresh_(fresh) {}

  std::optional<Problem> readFolders();
  bool free(const std::string& base) const;

  const QueueRoles& host_;
  const SpoolFolders& spool_;
  int handle_ = -1;
  std::uint32_t next_ = 0;
  std::uint32_t stored_ = 0;
  bool fresh_ = false;  // the serial file held none: no run ever kept one
  bool read_ = false;
  platform::FoldedNames tics_;    // the TIC folder's names
  platform::FoldedNames spools_;  // the spool's
};

// A TIC put in the TIC folder, with its spool folder made beside it.
struct PlacedTic {
  std::string base;  // "QH4B0E88": the TIC's name without ".TIC", its spool folder's name
  std::string path;  // the TIC's host path
  OpenFolder spoolFolder;
};

// Puts a TIC file with the bytes `text` into the TIC folder: it is written
// complete while it has no name, then named as `serial` names it, and its
// spool folder is made. Nothing of it stays when it cannot be placed.
Result<PlacedTic> placeTic(const QueueRoles& host, const SpoolFolders& spool, TicSerial& serial, std::string_view text);

}  // namespace quild::fileecho
