#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "support/HatchedBoard.h"
#include "support/Unprivileged.h"

namespace quild {
namespace {

namespace fs = std::filesystem;
using test::HatchedBoard;

bool among(const std::vector<std::string>& names, const std::string& name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

// How many times the upload is announced to the link: queued in its flow
// file, or deferred for it.
int announced(const HatchedBoard& board, const std::string& upload, const std::string& link) {
  const std::string key = upload + " " + link;
  const auto queued = board.queued();
  const auto deferred = board.deferred();
  return (queued.count(key) ? queued.at(key) : 0) + (deferred.count(key) ? deferred.at(key) : 0);
}

// What a cause does to the board: first as the board's user, then as root
// where it takes a folder from that user; and how the sysop mends it.
using Plant = std::function<void(const HatchedBoard&)>;
using Arrange = std::function<void(const HatchedBoard&, const test::Unprivileged&)>;

// Each upload is either announced, its TIC queued or deferred for every link
// with the Crc of its bytes, and gone from the upload folder, or still there
// with its line back in the listing as it stood, and announced to nobody;
// no TIC anywhere names other bytes. Once the cause is mended, the next run
// and a --flush announce every upload exactly once to every link.
TEST(HatchCycleTest, EveryUploadIsAnnouncedToEveryLinkOrKept) {
  const Plant nothing = [](const HatchedBoard&) {};
  const Arrange asRoot = [](const HatchedBoard&, const test::Unprivileged&) {};
  const Arrange wellConfigured = [](const HatchedBoard& b, const test::Unprivileged& u) {
    b.configure("AREA NEWFILES 2:250/2 1:104/36\n");
    u.letWrite(b.tree.path("tick/hatch.cfg"));
  };
  const std::vector<std::string> both{"GAME.ZIP", "TOOL.ARJ"};
  const struct {
    const char* what;
    Plant plant;
    Arrange lock;
    std::vector<std::string> kept;  // the uploads still there after the run
    Arrange mend;
    std::string olderDownload;  // the upload whose copy it refuses
  } cases[] = {
      {"all is well", nothing, asRoot, {}, asRoot, ""},
      {"a link busy through the whole run",
       [](const HatchedBoard& b) { b.raiseBusyFlag(); },
       asRoot,
       {},
       [](const HatchedBoard& b, const test::Unprivileged&) { b.lowerBusyFlag(); },
       ""},
      {"the hatch configuration missing", [](const HatchedBoard& b) { fs::remove(b.tree.path("tick/hatch.cfg")); },
       asRoot, both, wellConfigured, ""},
      {"an unknown area", [](const HatchedBoard& b) { b.configure("AREA GAMES 2:250/2 1:104/36\n"); }, asRoot, both,
       wellConfigured, ""},
      {"an outbound the board's user may not write into", nothing,
       [](const HatchedBoard& b, const test::Unprivileged& u) { u.keepFromWriting(b.tree.path("outb")); }, both,
       [](const HatchedBoard& b, const test::Unprivileged& u) { u.letWrite(b.tree.path("outb")); }, ""},
      {"a failed copy over an older read-only download",
       [](const HatchedBoard& b) { b.plantOlderReadOnlyDownload("GAME.ZIP"); },
       asRoot,
       {"GAME.ZIP"},
       [](const HatchedBoard& b, const test::Unprivileged&) { b.makeDownloadWritable("GAME.ZIP"); },
       "GAME.ZIP"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    HatchedBoard board;
    c.plant(board);
    const test::Unprivileged user(board.tree.root());
    c.lock(board, user);
    const auto run = board.runQuild(user);
    for (const auto& [name, bytes] : HatchedBoard::uploads()) {
      SCOPED_TRACE(name);
      const bool kept = among(c.kept, name);
      EXPECT_EQ(board.tree.exists("up/" + name), kept) << run.err;
      if (kept) {
        EXPECT_EQ(board.tree.read("up/" + name), bytes);
      }
      EXPECT_EQ(board.tree.read("dl/" + name), name == c.olderDownload ? "an older " + name : bytes)
          << "a copy arrives whole, and a failed one leaves the older file as it was";
      for (const auto& [link, flow] : HatchedBoard::flowFiles()) {
        EXPECT_EQ(announced(board, name, link), kept ? 0 : 1) << link;
      }
    }
    EXPECT_EQ(board.tree.read("up/files.bbs"), HatchedBoard::listingOf(c.kept))
        << "the kept uploads' lines, as they stood";
    EXPECT_EQ(board.tree.exists("up/files.bbs"), !c.kept.empty());
    EXPECT_EQ(board.wrongTics(), std::vector<std::string>{});
    if (c.kept == both) {
      EXPECT_TRUE(fs::is_empty(board.tree.path("tics"))) << "no TIC, no record, not even the serial";
      EXPECT_TRUE(fs::is_empty(board.tree.path("outb")));
    }
    if (board.tree.exists("outb/00fa0002.bsy")) {
      EXPECT_EQ(board.deferred().size(), 2u) << "each deferred for 2:250/2";
    }

    // Mended: the next night's run puts the kept uploads through, and
    // --flush queues what waited for the busy link; neither announces an
    // upload twice.
    c.mend(board, user);
    const auto rerun = board.runQuild(user);
    EXPECT_EQ(rerun.exitCode, 0) << rerun.err;
    const auto flush = board.flush(user);
    EXPECT_EQ(flush.exitCode, 0) << flush.err;
    EXPECT_TRUE(board.deferred().empty());
    for (const auto& [name, bytes] : HatchedBoard::uploads()) {
      SCOPED_TRACE(name);
      EXPECT_FALSE(board.tree.exists("up/" + name));
      EXPECT_EQ(board.tree.read("dl/" + name), bytes);
      for (const auto& [link, flow] : HatchedBoard::flowFiles())
        EXPECT_EQ(board.queued()[name + " " + link], 1) << link;
    }
    EXPECT_FALSE(board.tree.exists("up/files.bbs"));
    EXPECT_EQ(board.wrongTics(), std::vector<std::string>{});
    // The board's listing names each upload once, with its description.
    const std::string listed = board.tree.read("dl/FILES.BBS");
    EXPECT_TRUE(listed.starts_with("GAME.ZIP      A fine game\r\n") || listed.ends_with("GAME.ZIP      A fine game\r\n"))
        << listed;
    EXPECT_EQ(std::count(listed.begin(), listed.end(), '\n'), 2) << listed;
  }
}

}  // namespace
}  // namespace quild
