#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "support/ProgramRun.h"
#include "support/TempTree.h"
#include "support/Unprivileged.h"

namespace quild::test {

// A board whose Hatch program is the built quild-hatch (C:\TICK\HATCH a link
// to it, installed beside quild), run by quild and the bundled quild-command
// as a user whom permissions stop: two uploads, two links (one in another
// zone, hold), the TICs in a folder of their own. Planted causes of a kept
// upload are its own methods, so that the whole cycle and the check meet the
// same ones.
class HatchedBoard {
 public:
  // The uploads and their bytes.
  static const std::map<std::string, std::string>& uploads();
  // Each upload's line in the listing, in the listing's order.
  static const std::vector<std::pair<std::string, std::string>>& listingLines();
  // Each link and its flow file, below the board.
  static const std::map<std::string, std::string>& flowFiles();

  HatchedBoard();

  // The hatch configuration, with the AREA statements `areas`.
  void configure(const std::string& areas) const;
  // An older download of `upload` in the download folder, without its
  // owner's write bit; and that bit given back.
  void plantOlderReadOnlyDownload(const std::string& upload) const;
  void makeDownloadWritable(const std::string& upload) const;
  // 2:250/2's busy flag, as binkd makes it for a session.
  void raiseBusyFlag() const;
  void lowerBusyFlag() const;

  ProgramOutput run(const Unprivileged& user, const std::string& program,
                    const std::vector<std::string>& arguments = {},
                    const std::vector<std::string>& environment = {}) const;
  ProgramOutput runQuild(const Unprivileged& user, const std::vector<std::string>& arguments = {},
                         const std::vector<std::string>& environment = {}) const;
  ProgramOutput flush(const Unprivileged& user) const;

  // For each upload and link ("GAME.ZIP 2:250/2"), how many TICs that name
  // the upload with its Crc and Size the link's flow file lists, and how many
  // the pending records in the TIC folder defer for it.
  std::map<std::string, int> queued() const;
  std::map<std::string, int> deferred() const;
  // Every TIC anywhere on the board that names no upload, or one with other
  // bytes than its own (an older download's Crc, say): its path.
  std::vector<std::string> wrongTics() const;
  // The listing as it would be if exactly the uploads `kept` were left: their
  // lines, byte for byte, in the listing's order.
  static std::string listingOf(const std::vector<std::string>& kept);

  TempTree tree;
  std::string quild;  // the built quild, where the board's user may run it
};

}  // namespace quild::test
