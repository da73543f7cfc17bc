#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "fileecho/Crc32.h"
#include "hatch/HexDigits.h"
#include "support/ProgramRun.h"
#include "support/TempTree.h"
#include "support/Unprivileged.h"

namespace quild {
namespace {

namespace fs = std::filesystem;
using test::TempTree;

const std::map<std::string, std::string> kUploads{{"GAME.ZIP", std::string(30000, 'g') + "\r\n\x1a"},
                                                  {"TOOL.ARJ", "tool"}};
const std::map<std::string, std::string> kFlowFiles{{"2:250/2", "outb/00fa0002.flo"},
                                                    {"1:104/36", "outb.001/00680024.hlo"}};

// The lines of a file whose lines end in CR LF.
std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  for (std::size_t at = 0; at < text.size();) {
    const auto end = text.find("\r\n", at);
    lines.push_back(text.substr(at, end - at));
    at = end == std::string::npos ? text.size() : end + 2;
  }
  return lines;
}

// A board whose Hatch program is the built quild-hatch, run by quild and the
// bundled quild-command as a user whom permissions stop: two uploads, two
// links (one in another zone, hold), the TICs in a folder of their own.
struct HatchedBoard {
  HatchedBoard() {
    tree.write(
        "quild.ctl",
        "UPLOAD c:\\up\r\nDOWNLOAD c:\\dl\r\nHATCH-LOCATION c:\\tick\\hatch\r\nHATCH-CONFIG c:\\tick\\hatch.cfg\r\n"
        "ECHO-AREA newfiles\r\nHATCH-LOG c:\\tick\\hatch.log\r\n");
    tree.write("up/files.bbs", "GAME.ZIP  A fine game\r\nTOOL.ARJ Tools\r\n");
    for (const auto& [name, bytes] : kUploads) tree.write("up/" + name, bytes);
    tree.mkdir("dl");
    tree.mkdir("outb");
    tree.mkdir("tics");
    configure("AREA NEWFILES 2:250/2 1:104/36\n");
    fs::create_directories(tree.path("tick"));
    fs::copy_file(QUILD_HATCH_BINARY, tree.path("tick/hatch"));
    quild = test::Unprivileged::installPrograms(tree.root());
  }

  void configure(const std::string& areas) const {
    tree.write("tick/hatch.cfg", "ADDRESS 2:250/1\nOUTBOUND " + tree.path("outb").string() +
                                     "\nFILES C:\\DL\nTICS C:\\TICS\n" + areas +
                                     "PASSWORD 2:250/2 SECRET\nPASSWORD 1:104/36 SESAME\nFLAVOUR 1:104/36 hold\n");
  }

  test::ProgramOutput run(const test::Unprivileged& user, const std::string& program,
                          const std::vector<std::string>& arguments = {}) const {
    return user.run(program, arguments, tree.root(), test::driveEnvironment(tree.root()));
  }

  // For each upload and link ("GAME.ZIP 2:250/2"), how many of the TICs for
  // that link that `tics` gives name the upload with its Crc and Size.
  static std::map<std::string, int> tally(const std::vector<std::pair<std::string, std::string>>& tics) {
    std::map<std::string, int> count;
    for (const auto& [link, tic] : tics) {
      const auto lines = linesOf(test::readFile(tic));
      const auto has = [&](const std::string& line) {
        return std::find(lines.begin(), lines.end(), line) != lines.end();
      };
      for (const auto& [name, bytes] : kUploads) {
        if (has("File " + name) && has("Crc " + hatch::upperHex(fileecho::crc32(bytes), 8)) &&
            has("Size " + std::to_string(bytes.size()))) {
          ++count[name + " " + link];
        }
      }
    }
    return count;
  }

  // What the links' flow files list.
  std::map<std::string, int> queued() const {
    std::vector<std::pair<std::string, std::string>> tics;
    for (const auto& [link, flow] : kFlowFiles) {
      for (const auto& line : linesOf(tree.exists(flow) ? tree.read(flow) : "")) {
        if (line.starts_with("^")) tics.emplace_back(link, line.substr(1));
      }
    }
    return tally(tics);
  }

  // What the pending records in the TIC folder defer.
  std::map<std::string, int> deferred() const {
    std::vector<std::pair<std::string, std::string>> tics;
    for (const auto& entry : fs::directory_iterator(tree.path("tics"))) {
      if (entry.path().extension() != ".PND") continue;
      const auto lines = test::readFile(entry.path());
      const auto value = [&](const std::string& keyword) {
        const auto at = lines.find(keyword + ' ') + keyword.size() + 1;
        return lines.substr(at, lines.find('\n', at) - at);
      };
      tics.emplace_back(value("Link"), value("Tic"));
    }
    return tally(tics);
  }

  TempTree tree;
  std::string quild;
};

// Each upload is either announced, its TIC queued or deferred for every link
// with the Crc of its bytes, and gone from the upload folder, or still there
// and announced to nobody; a busy link gets each file once --flush runs.
TEST(HatchCycleTest, EveryUploadIsAnnouncedToEveryLinkOrKept) {
  const struct {
    const char* what;
    std::function<void(const HatchedBoard&)> plant;                            // as the board's user
    std::function<void(const HatchedBoard&, const test::Unprivileged&)> lock;  // as root
    bool announced;
  } cases[] = {
      {"all is well", [](const HatchedBoard&) {}, {}, true},
      {"a link busy through the whole run",
       [](const HatchedBoard& b) { b.tree.write("outb/00fa0002.bsy", "4242 binkd\n"); },
       {},
       true},
      {"the hatch configuration missing",
       [](const HatchedBoard& b) { fs::remove(b.tree.path("tick/hatch.cfg")); },
       {},
       false},
      {"an unknown area", [](const HatchedBoard& b) { b.configure("AREA GAMES 2:250/2 1:104/36\n"); }, {}, false},
      {"an outbound the board's user may not write into", [](const HatchedBoard&) {},
       [](const HatchedBoard& b, const test::Unprivileged& u) { u.keepFromWriting(b.tree.path("outb")); }, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    HatchedBoard board;
    c.plant(board);
    const test::Unprivileged user(board.tree.root());
    if (c.lock) c.lock(board, user);
    const auto run = board.run(user, board.quild);
    const auto queued = board.queued();
    const auto deferred = board.deferred();
    for (const auto& [name, bytes] : kUploads) {
      SCOPED_TRACE(name);
      EXPECT_EQ(board.tree.exists("up/" + name), !c.announced) << run.err;
      for (const auto& [link, flow] : kFlowFiles) {
        const std::string key = name + " " + link;
        const int times = (queued.count(key) ? queued.at(key) : 0) + (deferred.count(key) ? deferred.at(key) : 0);
        EXPECT_EQ(times, c.announced ? 1 : 0) << link;
      }
    }
    if (!c.announced) {
      EXPECT_TRUE(fs::is_empty(board.tree.path("tics"))) << "no TIC, no record, not even the serial";
      EXPECT_TRUE(fs::is_empty(board.tree.path("outb")));
      continue;
    }
    if (board.tree.exists("outb/00fa0002.bsy")) {
      EXPECT_EQ(deferred.size(), 2u) << "each upload deferred for 2:250/2";
      fs::remove(board.tree.path("outb/00fa0002.bsy"));
      const auto flush = board.run(user, board.tree.path("tick/hatch").string(), {"--flush", "/cC:\\TICK\\HATCH.CFG"});
      EXPECT_EQ(flush.exitCode, 0) << flush.err;
      EXPECT_TRUE(board.deferred().empty());
    }
    for (const auto& [name, bytes] : kUploads) {
      for (const auto& [link, flow] : kFlowFiles) EXPECT_EQ(board.queued()[name + " " + link], 1) << name << link;
    }
  }
}

}  // namespace
}  // namespace quild
