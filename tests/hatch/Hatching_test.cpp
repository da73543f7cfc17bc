#include "hatch/Hatching.h"

#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "fileecho/PendingRecord.h"
#include "platform/PosixHost.h"
#include "platform/ProcessStart.h"
#include "support/HostDouble.h"
#include "support/TempTree.h"

namespace quild::hatch {

using fileecho::formatFtnAddress;
using fileecho::parsePendingRecord;
using fileecho::PendingRecord;
namespace {

namespace fs = std::filesystem;
using platform::DosError;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::StartsWith;

constexpr std::int64_t kNow = 1766526600;  // Tue Dec 23 21:50:00 2025 UTC
// What every line for the log begins with, the clock fixed at kNow.
const std::string kDated = "2025-12-23 21:50:00 UTC ";
constexpr std::int64_t kModified = 1766520000;
const std::string kGame = std::string("PK\x03\x04", 4) + std::string(70000, '\x7f') + std::string("\0\r\n\x1a", 4);

const std::vector<std::string> kHatchLine{"/cC:\\TICK\\HATCH.CFG", "/aNEWFILES", "/fGAME.ZIP", "/dA", "fine", "game"};
const std::vector<std::string> kFlush{"--flush", "/cC:\\TICK\\HATCH.CFG"};

// The download folder's listing before a hatch (a board that lists no file
// yet, and one that lists GAME.ZIP already, which a hatch replaces), and
// after it.
const std::string kOtherListed = "OTHER.ZIP  Another file\r\n";
const std::string kOldListed = kOtherListed + "GAME.ZIP  An older version\r\n";
const std::string kListed = "GAME.ZIP      A fine game\r\n";

// The board's two links and their flow files.
const std::map<std::string, std::string> kFlowFiles{{"2:250/2", "outb/00fa0002.flo"}, {"2:250/3", "outb/00fa0003.hlo"}};

struct HatchRun {
  int status = -1;
  std::string out;
  std::string err;
  std::vector<std::string> log;
  bool ended = false;  // by a signal
};

// What a hatch left in the outbound folders and the TIC folder.
struct Spooled {
  std::map<std::string, std::string> flowFiles;  // by path below the tree, their bytes
  std::vector<std::string> tics;                 // paths below the tree
  std::vector<std::string> records;              // pending records, paths below the tree
  std::vector<std::string> flags;                // busy flags, paths below the tree
  std::vector<std::string> spools;               // spool folders, paths below the tree
  std::vector<std::string> hidden;               // names half made, paths below the tree
};

// What is owed to the links after a run, but for what its messages say stays.
struct Owed {
  std::set<std::string> queued;    // flow files that list the data file
  std::set<std::string> deferred;  // links with a pending record
  bool empty() const { return queued.empty() && deferred.empty(); }
};

// The lines of `bytes`, each ended by CR LF.
std::vector<std::string> crLfLines(const std::string& bytes) {
  std::vector<std::string> lines;
  for (std::size_t at = 0; at < bytes.size();) {
    const auto end = bytes.find("\r\n", at);
    lines.push_back(bytes.substr(at, end - at));
    at = end == std::string::npos ? bytes.size() : end + 2;
  }
  return lines;
}

// A board in a temporary folder, C: mapped onto it: C:\DL\GAME.ZIP, the
// configuration C:\TICK\HATCH.CFG and the outbound folder outb, which also
// holds the TICs and the pending records.
struct Board {
  Board() {
    tree.write("dl/GAME.ZIP", kGame);
    setModified("dl/GAME.ZIP", kModified);
    tree.mkdir("outb");
    configure(
        "AREA NEWFILES 2:250/2 2:250/3\nPASSWORD 2:250/2 SECRET\nPASSWORD 2:250/3 SESAME\nFLAVOUR 2:250/3 hold\n");
  }

  // The configuration, which only its owner may read.
  void configure(const std::string& statements) const {
    tree.write("tick/hatch.cfg",
               "ADDRESS 2:250/1\nOUTBOUND " + tree.path("outb").string() + "\nFILES C:\\DL\n" + statements);
    fs::permissions(tree.path("tick/hatch.cfg"), fs::perms(0600));
  }

  void setModified(std::string_view relative, std::int64_t when) const {
    const timespec times[2] = {{when, 0}, {when, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, tree.path(relative).c_str(), times, AT_SYMLINK_NOFOLLOW), 0);
  }

  HatchRun hatch(const std::vector<std::string>& arguments = kHatchLine,
                 const std::function<void(test::HostDouble&)>& prepare = {},
                 std::vector<std::string> environment = {}) const {
    environment.push_back("QUILD_DRIVE_C=" + tree.root().string());
    platform::PosixHost real(environment);
    test::HostDouble host(real);
    host.clock.fixed = kNow;
    if (prepare) prepare(host);
    HatchRun run;
    run.status = runHatch({host.disk, host.handles, host.spooling, host.clock, host.signals}, host.terminal,
                          {arguments, environment, platform::processId(), platform::processStartTime(),
                           platform::hostName(), platform::processUserId(), "bbs"});
    run.out = host.output();
    run.err = host.errors();
    run.log = host.log();
    run.ended = host.ended();
    if (!run.ended) {
      EXPECT_EQ(host.openHandles(), 0) << "every handle closed";
    }
    EXPECT_FALSE(host.deferred()) << "the ending signals allowed again";
    return run;
  }

  // The board as a hatch leaves it while 2:250/2 is busy: its TIC and its
  // pending record wait, and its busy flag is gone again. The TIC's path.
  std::string deferFirstLink() const {
    tree.write("outb/00fa0002.bsy", "4242 binkd\n");
    EXPECT_EQ(hatch().status, 0);
    fs::remove(tree.path("outb/00fa0002.bsy"));
    const auto record = parsePendingRecord(tree.read("outb/QH4B0E88.PND"));
    EXPECT_TRUE(record);
    return record ? record->ticPath : "";
  }

  // The number of the call whose log entry is `entry` (the `occurrence`th
  // such one) in a run as `hatch(arguments)` makes it.
  int callNumber(const std::string& entry, int occurrence = 1,
                 const std::vector<std::string>& arguments = kHatchLine) const {
    const HatchRun run = dryRun(arguments);
    for (std::size_t i = 0; i < run.log.size(); ++i) {
      if (run.log[i].starts_with(entry) && --occurrence == 0) return static_cast<int>(i) + 1;
    }
    ADD_FAILURE() << "no call " << entry;
    return 0;
  }

  // The same run on a copy of the board, to count its calls; its log names
  // the files by their places on this board.
  HatchRun dryRun(const std::vector<std::string>& arguments = kHatchLine) const {
    Board copy;
    for (const auto& entry : fs::recursive_directory_iterator(tree.root())) {
      const auto relative = fs::relative(entry.path(), tree.root());
      if (entry.is_directory()) fs::create_directories(copy.tree.root() / relative);
      // The configuration, the records and the flow files name places on
      // the board.
      if (entry.is_regular_file()) {
        copy.tree.write(relative.string(), replaced(tree.read(relative.string()), tree.root(), copy.tree.root()));
        fs::permissions(copy.tree.path(relative.string()), fs::status(entry.path()).permissions());
      }
    }
    copy.setModified("dl/GAME.ZIP", kModified);
    HatchRun run = copy.hatch(arguments);
    for (auto& entry : run.log) entry = replaced(entry, copy.tree.root(), tree.root());
    return run;
  }

  static std::string replaced(std::string text, const fs::path& from, const fs::path& to) {
    const std::string old = from.string();
    for (auto at = text.find(old); at != std::string::npos; at = text.find(old, at + to.string().size())) {
      text.replace(at, old.size(), to.string());
    }
    return text;
  }

  Spooled spooled() const {
    Spooled found;
    for (const auto& entry : fs::recursive_directory_iterator(tree.root())) {
      const std::string relative = fs::relative(entry.path(), tree.root()).string();
      if (entry.path().filename().string().starts_with(".quild-")) found.hidden.push_back(relative);
      if (entry.is_directory() && entry.path().parent_path().filename() == "quild-spool") {
        found.spools.push_back(relative);
      }
      if (!entry.is_regular_file()) continue;
      std::string extension = entry.path().extension().string();
      std::transform(extension.begin(), extension.end(), extension.begin(), ::tolower);
      if (extension == ".bsy") found.flags.push_back(relative);
      if (extension == ".tic") found.tics.push_back(relative);
      if (extension == ".pnd") found.records.push_back(relative);
      if (extension.size() == 4 && extension.substr(2) == "lo") found.flowFiles[relative] = tree.read(relative);
    }
    std::sort(found.tics.begin(), found.tics.end());
    std::sort(found.records.begin(), found.records.end());
    std::sort(found.flags.begin(), found.flags.end());
    std::sort(found.spools.begin(), found.spools.end());
    return found;
  }

  bool leftNothing() const {
    const Spooled left = spooled();
    return left.tics.empty() && left.records.empty() && left.flowFiles.empty() && left.flags.empty() &&
           left.spools.empty() && left.hidden.empty();
  }

  // The two lines a hatch queues for the TIC `tic` (a path below the tree) of
  // the file `file`.
  std::string queuedLines(const std::string& tic, const std::string& file = "GAME.ZIP") const {
    const std::string base = fs::path(tic).stem();
    return "^" + tree.path("outb/quild-spool/" + base + "/" + file).string() + "\r\n^" + tree.path(tic).string() +
           "\r\n";
  }

  // How many lines of the flow file `flow` list the TIC at `tic`.
  int listings(const std::string& flow, const std::string& tic) const {
    if (!tree.exists(flow)) return 0;
    const auto lines = crLfLines(tree.read(flow));
    return static_cast<int>(std::count(lines.begin(), lines.end(), "^" + tic));
  }

  // No flag of ours, no half line in a flow file, each spooled data line
  // followed by its TIC's, its spool file holding the data file's bytes;
  // every pending record whole, its TIC and spool there; every TIC and every
  // spool folder listed by a flow file or by a pending record; no name half
  // made; but for what the messages `told` say stays, as when its removal
  // failed. A record whose TIC a flow file lists too (its removal waited for
  // a sync that failed) counts as queued. What is owed.
  Owed expectNothingHalfMade(const std::vector<std::string>& othersFlags = {}, const std::string& told = "") const {
    const auto toldToStay = [&](const std::string& relative) {
      return told.find(tree.path(relative).string() + " stays") != std::string::npos;
    };
    const Spooled now = spooled();
    std::vector<std::string> flags;
    std::copy_if(now.flags.begin(), now.flags.end(), std::back_inserter(flags),
                 [&](const std::string& flag) { return !toldToStay(flag); });
    EXPECT_EQ(flags, othersFlags);
    EXPECT_TRUE(now.hidden.empty()) << now.hidden.front();
    Owed owed;
    std::set<std::string> flowTics;
    std::set<std::string> listedSpools;
    const std::string spoolRoot = tree.path("outb/quild-spool").string() + "/";
    for (const auto& [flow, bytes] : now.flowFiles) {
      EXPECT_TRUE(bytes.empty() || bytes.ends_with("\r\n")) << flow << ": " << bytes;
      const auto lines = crLfLines(bytes);
      for (std::size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].starts_with("^" + spoolRoot)) {
          const std::string spooled = lines[i].substr(1);
          const std::string base = fs::path(spooled).parent_path().filename();
          owed.queued.insert(flow);
          listedSpools.insert("outb/quild-spool/" + base);
          EXPECT_EQ(test::readFile(spooled), kGame) << spooled;
          EXPECT_TRUE(i + 1 < lines.size() && lines[i + 1].ends_with("/" + base + ".TIC")) << flow << ": its TIC next";
        } else if (lines[i].starts_with("^")) {
          flowTics.insert(fs::relative(lines[i].substr(1), tree.root()).string());
          EXPECT_TRUE(fs::exists(lines[i].substr(1))) << flow << " lists " << lines[i];
        }
      }
    }
    std::set<std::string> recordTics;
    for (const auto& path : now.records) {
      const auto record = parsePendingRecord(tree.read(path));
      EXPECT_TRUE(record) << path << ": " << tree.read(path);
      if (!record || toldToStay(path)) continue;
      const std::string tic = fs::relative(record->ticPath, tree.root()).string();
      EXPECT_TRUE(fs::exists(record->ticPath)) << path << " names a TIC that is gone";
      EXPECT_EQ(test::readFile(record->dataPath), kGame) << path;
      listedSpools.insert(fs::relative(fs::path(record->dataPath).parent_path(), tree.root()).string());
      recordTics.insert(tic);
      if (!flowTics.count(tic)) owed.deferred.insert(formatFtnAddress(record->link));
    }
    for (const auto& tic : now.tics) {
      EXPECT_TRUE(flowTics.count(tic) || recordTics.count(tic) || toldToStay(tic))
          << tic << " is listed by no flow file and no pending record";
    }
    for (const auto& spool : now.spools) {
      EXPECT_TRUE(listedSpools.count(spool) || told.find(tree.path(spool).string()) != std::string::npos)
          << spool << " is listed by no flow file and no pending record";
    }
    return owed;
  }

  // The listing of the download folder as it was (`before`, empty when there
  // was none) or with the file's line, never anything between, and nothing
  // else made in the download folder. Whether it lists the file.
  bool expectListing(const std::string& before) const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(tree.path("dl"))) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    EXPECT_THAT(names, ::testing::AnyOf(ElementsAre("FILES.BBS", "GAME.ZIP"), ElementsAre("GAME.ZIP")));
    const std::string now = tree.exists("dl/FILES.BBS") ? tree.read("dl/FILES.BBS") : "";
    const std::string after = before.empty() ? kListed : kOtherListed + kListed;
    EXPECT_THAT(now, ::testing::AnyOf(before, after));
    return now == after;
  }

  // The line a hatch writes on standard output for what is owed, the links
  // deferred for what its standard error `err` says.
  static std::string hatchedLine(const Owed& owed, const std::string& err) {
    std::string queued;
    std::string deferred;
    for (const auto& [link, flow] : kFlowFiles) {
      if (owed.queued.count(flow)) {
        queued += ' ' + link;
      } else if (owed.deferred.count(link)) {
        const bool busy = err.find("deferred for " + link + ": the link is busy") != std::string::npos;
        deferred += ' ' + link + (busy ? " (busy)" : " (not writable)");
      }
    }
    return kDated + "GAME.ZIP hatched into NEWFILES" + (queued.empty() ? "" : " for" + queued) +
           (deferred.empty() ? "" : ", deferred for" + deferred) + "\n";
  }

  test::TempTree tree;
};

class HatchingTest : public ::testing::Test, public Board {};

TEST_F(HatchingTest, TheTicBytesWithTheClockFixed) {
  tree.write("dl/TEST.TXT", "123456789");
  setModified("dl/TEST.TXT", kNow);
  configure("AREA TESTFILE 2:250/2\nPASSWORD 2:250/2 SECRET\n");
  const HatchRun run = hatch({"/cC:\\TICK\\HATCH.CFG", "/aTESTFILE", "/fTEST.TXT", "/dCRC", "test", "vector"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.out, kDated + "TEST.TXT hatched into TESTFILE for 2:250/2\n");
  // A new serial file starts from the clock: 1766526600 is 694B0E88.
  EXPECT_EQ(tree.read("outb/QH4B0E88.TIC"),
            "Area TESTFILE\r\n"
            "Origin 2:250/1\r\n"
            "From 2:250/1\r\n"
            "File TEST.TXT\r\n"
            "Size 9\r\n"
            "Date 1766526600\r\n"
            "Desc CRC test vector\r\n"
            "Created by quild-hatch " QUILD_VERSION
            "\r\n"
            "Crc CBF43926\r\n"
            "Path 2:250/1 1766526600 Tue Dec 23 21:50:00 2025 UTC\r\n"
            "Seenby 2:250/1\r\n"
            "Seenby 2:250/2\r\n"
            "Pw SECRET\r\n");
  EXPECT_EQ(tree.read("outb/00fa0002.flo"), queuedLines("outb/QH4B0E88.TIC", "TEST.TXT"));
  EXPECT_EQ(tree.read("outb/quild-hatch.serial"), "4B0E89\n");
  EXPECT_EQ(tree.read("dl/TEST.TXT"), "123456789") << "the data file stays where it is";
  EXPECT_EQ(tree.read("outb/quild-spool/QH4B0E88/TEST.TXT"), "123456789") << "binkd sends and deletes this one";
  EXPECT_TRUE(fs::equivalent(tree.path("outb/quild-spool/QH4B0E88/TEST.TXT"), tree.path("dl/TEST.TXT")))
      << "a hard link, which takes no room";
  EXPECT_TRUE(spooled().records.empty()) << "its pending record goes once the flow file lists the TIC";
}

TEST_F(HatchingTest, EveryLinkGetsItsOwnTicInTheFlowFileOfItsZonePointAndFlavour) {
  configure(
      "AREA NewFiles 2:250/2 2:250/3 1:104/36 2:250/2.1 2:250/4\nAREADESC NEWFILES New uploads\n"
      "PASSWORD 2:250/2 SECRET\nPASSWORD 2:250/2.1 POINT\nPASSWORD 2:250/3 SESAME\nPASSWORD 1:104/36 ZONEONE\n"
      "PASSWORD 2:250/4 FOURTH\n"
      "FLAVOUR 2:250/3 hold\nFLAVOUR 1:104/36 crash\nFLAVOUR 2:250/2.1 direct\nFLAVOUR 2:250/4 immediate\n"
      "TOLINE 2:250/2.1\n");
  // The file as it is spelled on disk.
  fs::rename(tree.path("dl/GAME.ZIP"), tree.path("dl/game.zip"));
  const HatchRun run = hatch();
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.out, kDated + "game.zip hatched into NewFiles for 2:250/2 2:250/3 1:104/36 2:250/2.1 2:250/4\n");
  const Spooled made = spooled();
  EXPECT_THAT(made.tics, ElementsAre("outb/QH4B0E88.TIC", "outb/QH4B0E89.TIC", "outb/QH4B0E8A.TIC", "outb/QH4B0E8B.TIC",
                                     "outb/QH4B0E8C.TIC"));
  const auto lines = [&](const char* tic) { return queuedLines(tic, "game.zip"); };
  EXPECT_EQ(made.flowFiles, (std::map<std::string, std::string>{
                                {"outb/00fa0002.flo", lines("outb/QH4B0E88.TIC")},
                                {"outb/00fa0003.hlo", lines("outb/QH4B0E89.TIC")},
                                {"outb.001/00680024.clo", lines("outb/QH4B0E8A.TIC")},
                                {"outb/00fa0002.pnt/00000001.dlo", lines("outb/QH4B0E8B.TIC")},
                                {"outb/00fa0004.ilo", lines("outb/QH4B0E8C.TIC")},
                            }));
  const std::string common =
      "Area NewFiles\r\nAreadesc New uploads\r\nOrigin 2:250/1\r\nFrom 2:250/1\r\nFile game.zip\r\nSize 70008\r\n"
      "Date 1766520000\r\nDesc A fine game\r\nCreated by quild-hatch " QUILD_VERSION "\r\nCrc " +
      std::string("840AA8E3") +
      "\r\nPath 2:250/1 1766526600 Tue Dec 23 21:50:00 2025 UTC\r\nSeenby 2:250/1\r\nSeenby 2:250/2\r\n"
      "Seenby 2:250/3\r\nSeenby 1:104/36\r\nSeenby 2:250/2.1\r\nSeenby 2:250/4\r\n";
  EXPECT_EQ(tree.read("outb/QH4B0E88.TIC"), common + "Pw SECRET\r\n");
  EXPECT_EQ(tree.read("outb/QH4B0E89.TIC"), common + "Pw SESAME\r\n");
  EXPECT_EQ(tree.read("outb/QH4B0E8A.TIC"), common + "Pw ZONEONE\r\n");
  std::string toPoint = common;
  toPoint.replace(toPoint.find("File "), 0, "To 2:250/2.1\r\n");
  EXPECT_EQ(tree.read("outb/QH4B0E8B.TIC"), toPoint + "Pw POINT\r\n") << "the one link with a To line";
  EXPECT_EQ(made.spools.size(), 5u) << "a spool folder for each TIC";
}

// The board shows the file it distributed: its line goes into the download
// folder's listing, in place of an older one for the same name.
TEST_F(HatchingTest, TheBoardsListingNamesTheFile) {
  tree.write("dl/TOOL.ARJ", "tool");
  const std::vector<std::string> tool{"/cC:\\TICK\\HATCH.CFG", "/aNEWFILES", "/fTOOL.ARJ", "/dTools"};
  const std::vector<std::string> again{"/cC:\\TICK\\HATCH.CFG", "/aNEWFILES", "/fGAME.ZIP", "/dVersion", "two"};
  EXPECT_EQ(hatch().err, "");
  EXPECT_EQ(tree.read("dl/FILES.BBS"), kListed);
  EXPECT_EQ(hatch(tool).err, "");
  EXPECT_EQ(hatch(again).err, "");
  EXPECT_EQ(tree.read("dl/FILES.BBS"), "GAME.ZIP      Version two\r\nTOOL.ARJ      Tools\r\n");

  const std::string statements = "AREA NEWFILES 2:250/2\nPASSWORD 2:250/2 SECRET\n";
  configure(statements + "LISTING none\n");
  EXPECT_EQ(hatch().status, 0);
  EXPECT_EQ(tree.read("dl/FILES.BBS"), "GAME.ZIP      Version two\r\nTOOL.ARJ      Tools\r\n") << "no listing kept";
  configure(statements + "LISTING files.lst\n");
  EXPECT_EQ(hatch(tool).status, 0);
  EXPECT_EQ(tree.read("dl/files.lst"), "TOOL.ARJ      Tools\r\n");

  // A listing that cannot be written leaves the file hatched: the upload may
  // go, and the message says what to mend.
  configure(statements);
  tree.write("secret", "the secret's bytes");
  fs::remove(tree.path("dl/FILES.BBS"));
  fs::create_symlink("../secret", tree.path("dl/FILES.BBS"));
  const HatchRun run = hatch();
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, kDated + "GAME.ZIP hatched into NEWFILES for 2:250/2\n");
  EXPECT_EQ(run.err, "quild-hatch: GAME.ZIP hatched, but not listed: cannot write to the listing " +
                         tree.path("dl/FILES.BBS").string() + " (access denied)\n");
  EXPECT_EQ(tree.read("secret"), "the secret's bytes");
}

TEST_F(HatchingTest, FlowFilesAreAppendedToAndTicNamesNeverComeTwice) {
  // Another program's lines, the last one unended, and an old TIC of the
  // name the serial gives next.
  tree.write("outb/00fa0002.flo", "~/srv/old/sent.zip\r\n/srv/other.zip");
  tree.write("outb/quild-hatch.serial", "00FFFF\n");
  tree.write("outb/qh00ffff.tic", "an older TIC");
  tree.write("outb/quild-spool/QH010001/OLD.ZIP", "old");
  tree.write("outb/00fa0003.hlo", "^" + tree.path("outb/quild-spool/QH010001/OLD.ZIP").string() + "\r\n");
  tree.write("dl/TOOL.ARJ", "tool");
  EXPECT_EQ(hatch().status, 0);
  EXPECT_EQ(hatch({"/cC:\\TICK\\HATCH.CFG", "/aNEWFILES", "/fTOOL.ARJ", "/dTools"}).status, 0);
  EXPECT_EQ(tree.read("outb/00fa0002.flo"), "~/srv/old/sent.zip\r\n/srv/other.zip\r\n" +
                                                queuedLines("outb/QH010000.TIC") +
                                                queuedLines("outb/QH010003.TIC", "TOOL.ARJ"));
  EXPECT_EQ(tree.read("outb/00fa0003.hlo"), "^" + tree.path("outb/quild-spool/QH010001/OLD.ZIP").string() + "\r\n" +
                                                queuedLines("outb/QH010002.TIC") +
                                                queuedLines("outb/QH010004.TIC", "TOOL.ARJ"))
      << "a spool folder of that name there (a flow file lists it) is passed over too";
  EXPECT_EQ(tree.read("outb/qh00ffff.tic"), "an older TIC");
  EXPECT_EQ(tree.read("outb/quild-hatch.serial"), "010005\n");
}

TEST_F(HatchingTest, TheConfigurationComesFromTheCommandLineTheEnvironmentOrEtc) {
  tree.write("other.cfg", tree.read("tick/hatch.cfg"));
  fs::permissions(tree.path("other.cfg"), fs::perms(0600));
  const std::vector<std::string> noConfig{"/aNEWFILES", "/fGAME.ZIP"};
  HatchRun run = hatch(noConfig, {}, {"QUILD_HATCH_CONFIG=C:\\OTHER.CFG"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.log.front(), "follow C:\\OTHER.CFG");
  run = hatch(kHatchLine, {}, {"QUILD_HATCH_CONFIG=C:\\OTHER.CFG"});
  EXPECT_EQ(run.log.front(), "follow C:\\TICK\\HATCH.CFG") << "/c first";
  run = hatch(noConfig, [](test::HostDouble& host) { host.failCall(1, DosError::FileNotFound); },
              {"QUILD_HATCH_CONFIG="});
  EXPECT_EQ(run.log.front(), "follow /etc/quild/hatch.cfg");
  EXPECT_EQ(run.err, "quild-hatch: cannot read the configuration /etc/quild/hatch.cfg (file not found)\n");
  EXPECT_EQ(run.status, 1);
}

TEST_F(HatchingTest, HelpVersionAndUsage) {
  HatchRun run = hatch({"--help", "/aX"});
  EXPECT_EQ(run.status, 0);
  EXPECT_THAT(run.out, StartsWith("Usage: quild-hatch [/cCONFIG] /aAREA /fFILE [/dDESCRIPTION...]\n"));
  EXPECT_EQ(run.err, "");
  run = hatch({"--version"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, "quild-hatch " QUILD_VERSION "\n");
  run = hatch({"/fGAME.ZIP", "/dx"});
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "quild-hatch: no area: /aAREA is missing\nTry 'quild-hatch --help' for more information.\n");
  EXPECT_TRUE(run.log.empty()) << "nothing touched";
}

struct FaultCase {
  const char* what;
  std::function<void(Board&)> arrange;
  std::vector<std::string> arguments;
  std::string message;  // {root} for the tree's folder
};

TEST_F(HatchingTest, WhatCannotBeHatchedIsToldAndNothingIsMade) {
  const std::vector<FaultCase> cases{
      {"the configuration is missing",
       [](Board&) {},
       {"/cC:\\TICK\\NONE.CFG", "/aNEWFILES", "/fGAME.ZIP"},
       "cannot read the configuration C:\\TICK\\NONE.CFG (file not found)"},
      {"the configuration is a folder",
       [](Board&) {},
       {"/cC:\\TICK", "/aNEWFILES", "/fGAME.ZIP"},
       "cannot read the configuration C:\\TICK (access denied)"},
      {"a statement it does not know", [](Board& t) { t.configure("AREA NEWFILES 2:250/2\nORIGIN 2:250/1\n"); },
       kHatchLine, "C:\\TICK\\HATCH.CFG:5: unknown statement \"ORIGIN\""},
      {"the area is not configured",
       [](Board&) {},
       {"/cC:\\TICK\\HATCH.CFG", "/aGAMES", "/fGAME.ZIP"},
       "GAME.ZIP: the area GAMES is not configured in C:\\TICK\\HATCH.CFG"},
      {"the file is missing", [](Board& t) { fs::remove(t.tree.path("dl/GAME.ZIP")); }, kHatchLine,
       "GAME.ZIP: cannot read C:\\DL\\GAME.ZIP (file not found)"},
      {"the file is a link",
       [](Board& t) {
         fs::rename(t.tree.path("dl/GAME.ZIP"), t.tree.path("secret"));
         fs::create_symlink(t.tree.path("secret"), t.tree.path("dl/GAME.ZIP"));
       },
       kHatchLine, "GAME.ZIP: cannot read C:\\DL\\GAME.ZIP (access denied)"},
      {"the file is a device",
       [](Board&) {},
       {"/cC:\\TICK\\HATCH.CFG", "/aNEWFILES", "/fNUL"},
       "NUL: C:\\DL\\NUL is a device, not a file"},
      {"no plain name",
       [](Board&) {},
       {"/cC:\\TICK\\HATCH.CFG", "/aNEWFILES", "/f..\\TICK\\HATCH.CFG"},
       "..\\TICK\\HATCH.CFG: not a plain DOS file name (8.3), which a TIC file can name"},
      {"the outbound is missing", [](Board& t) { fs::remove_all(t.tree.path("outb")); }, kHatchLine,
       "GAME.ZIP: the outbound {root}/outb cannot be found (file not found)"},
      {"the TIC folder is a file",
       [](Board& t) { t.configure("AREA NEWFILES 2:250/2\nPASSWORD 2:250/2 SECRET\nTICS C:\\TICK\\HATCH.CFG\n"); },
       kHatchLine, "GAME.ZIP: the TIC folder C:\\TICK\\HATCH.CFG is not a folder"},
  };
  for (const auto& each : cases) {
    SCOPED_TRACE(each.what);
    Board board;
    each.arrange(board);
    const HatchRun run = board.hatch(each.arguments);
    std::string message = each.message;
    if (const auto at = message.find("{root}"); at != std::string::npos) {
      message.replace(at, 6, board.tree.root().string());
    }
    EXPECT_EQ(run.err, "quild-hatch: " + message + "\n");
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(board.leftNothing());
    EXPECT_FALSE(board.tree.exists("outb/quild-hatch.serial"));
  }
}

TEST_F(HatchingTest, ABusyLinkIsDeferredAtOnceAndALaterRunQueuesItOnce) {
  tree.write("outb/00FA0002.BSY", "4242 binkd\n");
  HatchRun run = hatch();
  EXPECT_EQ(run.status, 0) << "the file is owed to every link";
  EXPECT_EQ(run.err, "quild-hatch: GAME.ZIP deferred for 2:250/2: the link is busy (" +
                         tree.path("outb/00fa0002.bsy").string() + " is there)\n");
  EXPECT_EQ(run.out, kDated + "GAME.ZIP hatched into NEWFILES for 2:250/3, deferred for 2:250/2 (busy)\n");
  EXPECT_EQ(std::count_if(run.log.begin(), run.log.end(), [](const auto& call) { return call.starts_with("sleep"); }),
            0)
      << "not waited for";
  EXPECT_EQ(tree.read("outb/00FA0002.BSY"), "4242 binkd\n");
  const std::string data = tree.path("outb/quild-spool/QH4B0E88/GAME.ZIP").string();
  const std::string tic = tree.path("outb/QH4B0E88.TIC").string();
  EXPECT_EQ(tree.read("outb/QH4B0E88.PND"),
            "Link 2:250/2\nFlavour normal\nArea NEWFILES\nFile GAME.ZIP\nData " + data + "\nTic " + tic + "\n");
  EXPECT_THAT(tree.read("outb/QH4B0E88.TIC"), HasSubstr("Seenby 2:250/1\r\nSeenby 2:250/2\r\nSeenby 2:250/3\r\n"))
      << "a deferred link has the file as well";
  EXPECT_EQ(expectNothingHalfMade({"outb/00FA0002.BSY"}).deferred, std::set<std::string>{"2:250/2"});

  // While the link stays busy, every run leaves it deferred and says so.
  run = hatch(kFlush);
  EXPECT_EQ(run.status, 0) << "busy is no fault";
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "quild-hatch: GAME.ZIP still deferred for 2:250/2: the link is busy (" +
                         tree.path("outb/00fa0002.bsy").string() + " is there)\n");
  EXPECT_FALSE(tree.exists("outb/00fa0002.flo"));

  fs::remove(tree.path("outb/00FA0002.BSY"));
  run = hatch(kFlush);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.out, kDated + "GAME.ZIP hatched into NEWFILES: now queued for 2:250/2\n");
  EXPECT_EQ(tree.read("outb/00fa0002.flo"), queuedLines("outb/QH4B0E88.TIC"));
  EXPECT_TRUE(expectNothingHalfMade().deferred.empty());
  run = hatch(kFlush);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out + run.err, "") << "nothing left to do";
  EXPECT_EQ(tree.read("outb/00fa0002.flo"), queuedLines("outb/QH4B0E88.TIC"));
}

TEST_F(HatchingTest, EveryHatchFirstQueuesWhatIsDeferred) {
  const std::string tic = deferFirstLink();
  tree.write("dl/TOOL.ARJ", "tool");
  const HatchRun run = hatch({"/cC:\\TICK\\HATCH.CFG", "/aNEWFILES", "/fTOOL.ARJ", "/dTools"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.out, kDated + "GAME.ZIP hatched into NEWFILES: now queued for 2:250/2\n" + kDated +
                         "TOOL.ARJ hatched into NEWFILES for 2:250/2 2:250/3\n");
  const auto lines = crLfLines(tree.read("outb/00fa0002.flo"));
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[1], "^" + tic) << "what waited goes first";
  EXPECT_EQ(lines[2], "^" + tree.path("outb/quild-spool/QH4B0E8A/TOOL.ARJ").string());
  EXPECT_TRUE(spooled().records.empty());
}

TEST_F(HatchingTest, WhileALinkStaysBusyEachHatchOfABatchNamesOnlyItsOwnDeferral) {
  tree.write("outb/00fa0002.bsy", "4242 binkd\n");
  tree.write("dl/TOOL.ARJ", "tool");
  ASSERT_EQ(hatch().status, 0);
  const HatchRun run = hatch({"/cC:\\TICK\\HATCH.CFG", "/aNEWFILES", "/fTOOL.ARJ", "/dTools"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "quild-hatch: TOOL.ARJ deferred for 2:250/2: the link is busy (" +
                         tree.path("outb/00fa0002.bsy").string() + " is there)\n");
  EXPECT_EQ(run.out, kDated + "TOOL.ARJ hatched into NEWFILES for 2:250/3, deferred for 2:250/2 (busy)\n");
  EXPECT_EQ(spooled().records.size(), 2u);
}

TEST_F(HatchingTest, AFlowFileThatCannotBeWrittenIsCutOffAndTheLinkDeferred) {
  tree.write("outb/00fa0002.flo", "/srv/other.zip\r\n");
  // The write of the lines into the first link's flow file stops short.
  const int write = callNumber("append " + tree.path("outb/00fa0002.flo").string()) + 2;
  HatchRun run = hatch(kHatchLine, [&](test::HostDouble& host) { host.failCall(write, DosError::None); });
  ASSERT_EQ(run.log[static_cast<std::size_t>(write) - 1], "write");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "quild-hatch: GAME.ZIP deferred for 2:250/2: cannot write to the flow file " +
                         tree.path("outb/00fa0002.flo").string() + " (the disk is full)\n");
  EXPECT_EQ(run.out, kDated + "GAME.ZIP hatched into NEWFILES for 2:250/3, deferred for 2:250/2 (not writable)\n");
  EXPECT_EQ(tree.read("outb/00fa0002.flo"), "/srv/other.zip\r\n");
  Owed owed = expectNothingHalfMade();
  EXPECT_EQ(owed.queued, std::set<std::string>{"outb/00fa0003.hlo"});
  EXPECT_EQ(owed.deferred, std::set<std::string>{"2:250/2"});

  // A flow file that this run made and could not write goes again: empty,
  // it would ask binkd for a call.
  Board board;
  board.tree.write("outb/00fa0003.bsy", "4242 binkd\n");
  ASSERT_EQ(board.hatch().status, 0);
  fs::remove(board.tree.path("outb/00fa0003.bsy"));
  const std::string hold = board.tree.path("outb/00fa0003.hlo").string();
  const int made = board.callNumber("append " + hold, 1, kFlush) + 1;
  run = board.hatch(kFlush, [&](test::HostDouble& host) { host.failCall(made, DosError::DirectoryFull); });
  ASSERT_EQ(run.log[static_cast<std::size_t>(made) - 1], "write");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "quild-hatch: GAME.ZIP still deferred for 2:250/3: cannot write to the flow file " + hold +
                         " (the disk is full)\n");
  EXPECT_FALSE(board.tree.exists("outb/00fa0003.hlo"));
  EXPECT_EQ(board.expectNothingHalfMade().deferred, std::set<std::string>{"2:250/3"});
}

// The flow files' lines count only once they are on the disk: when that
// cannot be made sure of, the pending records stay, and a later run finds
// the TICs listed and takes the records away.
TEST_F(HatchingTest, ARecordStaysUntilItsLinesAreOnTheDisk) {
  const int sync = callNumber("syncfs " + tree.path("outb").string(), 2);
  HatchRun run = hatch(kHatchLine, [&](test::HostDouble& host) { host.failCall(sync, DosError::GeneralFailure); });
  EXPECT_EQ(run.status, 0) << "the file is owed to every link";
  EXPECT_EQ(run.out, kDated + "GAME.ZIP hatched into NEWFILES for 2:250/2 2:250/3\n");
  EXPECT_THAT(run.err, HasSubstr("GAME.ZIP queued for 2:250/2, but cannot put what was written in " +
                                 tree.path("outb").string() +
                                 " on the disk (input/output error); its pending record stays, for a later run\n"));
  EXPECT_EQ(spooled().records.size(), 2u);
  EXPECT_EQ(tree.read("outb/00fa0002.flo"), queuedLines("outb/QH4B0E88.TIC"));
  run = hatch(kFlush);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "");
  EXPECT_TRUE(spooled().records.empty());
  EXPECT_EQ(tree.read("outb/00fa0002.flo"), queuedLines("outb/QH4B0E88.TIC")) << "queued once";
}

TEST_F(HatchingTest, AFolderThatCannotBeMadeDefersTheLinkAndATicThatCannotBeMadeHatchesNothing) {
  configure("AREA NEWFILES 1:104/36 2:250/2\nPASSWORD 1:104/36 ZONEONE\nPASSWORD 2:250/2 SECRET\n");
  const int folders = callNumber("subfolder " + tree.path("outb.001").string());
  HatchRun run = hatch(kHatchLine, [&](test::HostDouble& host) { host.failCall(folders, DosError::AccessDenied); });
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "quild-hatch: GAME.ZIP deferred for 1:104/36: cannot make the folder " +
                         tree.path("outb.001").string() + " (access denied)\n");
  EXPECT_EQ(run.out, kDated + "GAME.ZIP hatched into NEWFILES for 2:250/2, deferred for 1:104/36 (not writable)\n");
  const Owed owed = expectNothingHalfMade();
  EXPECT_EQ(owed.queued, std::set<std::string>{"outb/00fa0002.flo"});
  EXPECT_EQ(owed.deferred, std::set<std::string>{"1:104/36"});

  fs::remove_all(tree.path("outb"));
  tree.mkdir("outb");
  // The second link's TIC, after the first link's TIC and record.
  const int unnamed = callNumber("unnamed", 3);
  run = hatch(kHatchLine, [&](test::HostDouble& host) { host.failCall(unnamed, DosError::AccessDenied); });
  EXPECT_EQ(run.err, "quild-hatch: GAME.ZIP not hatched: 2:250/2: cannot write a TIC file in " +
                         tree.path("outb").string() + " (access denied)\n");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "");
  EXPECT_TRUE(leftNothing()) << "the first link's TIC, spool and record went again";
}

TEST_F(HatchingTest, ADamagedSerialFileIsNeverGuessedAt) {
  tree.write("outb/quild-hatch.serial", "12345\n");
  const HatchRun run = hatch();
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "quild-hatch: GAME.ZIP not hatched: " + tree.path("outb/quild-hatch.serial").string() +
                         " holds no TIC serial (six hex digits and a line feed)\n");
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(tree.read("outb/quild-hatch.serial"), "12345\n");
  EXPECT_TRUE(leftNothing());
}

// A file hatched again before it was sent: each link is sent the new one
// only, with its own TIC, whether the earlier one was queued or deferred.
TEST_F(HatchingTest, HatchingAgainReplacesWhatWasNotSentYet) {
  const struct {
    const char* what;
    bool busyFirst;   // 2:250/2 busy through the first hatch
    bool busySecond;  // and through the second
  } cases[] = {
      {"both queued", false, false},
      {"the first deferred, the second queued", true, false},
      {"both deferred, then flushed", true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Board board;
    const auto busy = [&](bool is) {
      if (is) {
        board.tree.write("outb/00fa0002.bsy", "4242 binkd\n");
      } else {
        fs::remove(board.tree.path("outb/00fa0002.bsy"));
      }
    };
    busy(c.busyFirst);
    ASSERT_EQ(board.hatch().status, 0);
    // The upload replaced by a newer version, as COPY puts it in place.
    board.tree.write("dl/NEW", "a newer game");
    fs::rename(board.tree.path("dl/NEW"), board.tree.path("dl/GAME.ZIP"));
    busy(c.busySecond);
    const HatchRun second = board.hatch();
    ASSERT_EQ(second.status, 0) << second.err;
    busy(false);
    ASSERT_EQ(board.hatch(kFlush).status, 0);
    const Spooled left = board.spooled();
    EXPECT_TRUE(left.records.empty());
    EXPECT_EQ(left.tics, (std::vector<std::string>{"outb/QH4B0E8A.TIC", "outb/QH4B0E8B.TIC"}))
        << "the first hatch's TICs are gone";
    EXPECT_EQ(left.spools, (std::vector<std::string>{"outb/quild-spool/QH4B0E8A", "outb/quild-spool/QH4B0E8B"}));
    EXPECT_EQ(left.flowFiles.at("outb/00fa0002.flo"), board.queuedLines("outb/QH4B0E8A.TIC"));
    EXPECT_EQ(left.flowFiles.at("outb/00fa0003.hlo"), board.queuedLines("outb/QH4B0E8B.TIC"));
    EXPECT_EQ(board.tree.read("outb/quild-spool/QH4B0E8A/GAME.ZIP"), "a newer game");
    EXPECT_THAT(board.tree.read("outb/QH4B0E8A.TIC"), HasSubstr("Size 12\r\n"));
  }
}

// The download itself goes into the spool (a hard link, no room taken) only
// when nobody but this user may change it and binkd's group may read it;
// else a private copy of what was read, with the outbound's sharing.
TEST_F(HatchingTest, TheSpoolHoldsALinkOfTheDownloadOrACopy) {
  const struct {
    fs::perms mode;
    bool linked;
  } cases[] = {
      {fs::perms(0644), true},  {fs::perms(0640), true},  {fs::perms(0664), false},
      {fs::perms(0646), false}, {fs::perms(0600), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.mode));
    Board board;
    fs::permissions(board.tree.path("outb"), fs::perms(0750));
    fs::permissions(board.tree.path("dl/GAME.ZIP"), c.mode);
    ASSERT_EQ(board.hatch().status, 0);
    const fs::path download = board.tree.path("dl/GAME.ZIP");
    for (const char* base : {"QH4B0E88", "QH4B0E89"}) {
      const fs::path spooled = board.tree.path(std::string("outb/quild-spool/") + base + "/GAME.ZIP");
      EXPECT_EQ(fs::equivalent(spooled, download), c.linked) << base;
      EXPECT_EQ(test::readFile(spooled), kGame);
      if (!c.linked) {
        EXPECT_EQ(fs::status(spooled).permissions(), fs::perms(0640)) << "the outbound's group may read it";
      }
    }
    EXPECT_TRUE(fs::equivalent(board.tree.path("outb/quild-spool/QH4B0E88/GAME.ZIP"),
                               board.tree.path("outb/quild-spool/QH4B0E89/GAME.ZIP")))
        << "one copy for all the links";
    EXPECT_EQ(fs::status(download).permissions(), c.mode) << "the download is left as it is";
  }
}

// A file that keeps changing while it is read matches no version of it: it
// is read again, then refused, and nothing is made.
TEST_F(HatchingTest, AFileThatChangesWhileItIsReadIsRefused) {
  tree.write("dl/GROWING.ZIP", std::string(4 << 20, 'g'));
  // Another program appends to the file before each look at it, so every
  // reading is found changed, however the threads would have been scheduled.
  std::ofstream growing(tree.path("dl/GROWING.ZIP"), std::ios::binary | std::ios::app);
  const HatchRun run = hatch({"/cC:\\TICK\\HATCH.CFG", "/aNEWFILES", "/fGROWING.ZIP"}, [&](test::HostDouble& host) {
    host.spooling.beforeState = [&] { growing << 'x' << std::flush; };
  });
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err,
            "quild-hatch: GROWING.ZIP: C:\\DL\\GROWING.ZIP changed while it was read, 3 times: it is still "
            "being written\n");
  EXPECT_EQ(std::count(run.log.begin(), run.log.end(), "state"), 4) << "three readings, each between two looks";
  const Spooled left = spooled();
  EXPECT_TRUE(left.tics.empty() && left.records.empty() && left.flowFiles.empty() && left.spools.empty());
}

// Whatever the umask, what a hatch makes takes the outbound's group and its
// group's read and write bits: binkd, another user of that group, reads and
// marks it.
TEST_F(HatchingTest, WhatIsMadeTakesTheOutboundsGroupAndItsBits) {
  // Under 077 each file and folder is given them; under 007 they come with
  // the set-group-ID outbound, as made.
  for (const mode_t mask : {077, 007}) {
    SCOPED_TRACE(mask);
    Board board;
    board.configure(
        "AREA NEWFILES 2:250/2 2:250/2.1 1:104/36\nPASSWORD 2:250/2 SECRET\nPASSWORD 2:250/2.1 POINT\n"
        "PASSWORD 1:104/36 ZONEONE\n");
    const gid_t binkd = 65534;
    ASSERT_EQ(::chown(board.tree.path("outb").c_str(), static_cast<uid_t>(-1), binkd), 0);
    fs::permissions(board.tree.path("outb"), fs::perms(02770));
    const mode_t before = ::umask(mask);
    ASSERT_EQ(board.hatch().status, 0);
    ::umask(before);
    int checked = 0;
    for (const fs::path& folder : {board.tree.path("outb"), board.tree.path("outb.001")}) {
      for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        struct stat info {};
        ASSERT_EQ(::lstat(entry.path().c_str(), &info), 0);
        const mode_t mode = info.st_mode & 07777;
        const bool spooled =
            entry.path().parent_path().parent_path().filename() == "quild-spool" && entry.is_regular_file();
        if (spooled) continue;  // the download itself, linked
        EXPECT_EQ(info.st_gid, binkd) << entry.path();
        EXPECT_EQ(mode, entry.is_directory() ? 02770u : 0660u) << entry.path();
        ++checked;
      }
    }
    struct stat zone {};
    ASSERT_EQ(::lstat(board.tree.path("outb.001").c_str(), &zone), 0);
    EXPECT_EQ(zone.st_gid, binkd);
    EXPECT_EQ(zone.st_mode & 07777, 02770u);
    EXPECT_GE(checked, 12) << "TICs, the serial, flow files, the point folder, the spool's folders";
  }
}

// One sync of the disk once every TIC, spool and record is named, before
// any flow file lists them; one more once the flow files are written,
// before any record goes: as many for fifty links as for one.
TEST_F(HatchingTest, TheDiskIsSyncedTwiceWhateverTheNumberOfLinks) {
  for (const int links : {1, 5}) {
    SCOPED_TRACE(links);
    Board board;
    std::string area = "AREA NEWFILES";
    std::string passwords;
    for (int link = 0; link < links; ++link) {
      area += " 2:250/" + std::to_string(10 + link);
      passwords += "PASSWORD 2:250/" + std::to_string(10 + link) + " SECRET\n";
    }
    // The board's listing is synced on its own, after the hatch.
    board.configure(area + "\n" + passwords + "LISTING NONE\n");
    const HatchRun run = board.hatch();
    ASSERT_EQ(run.status, 0) << run.err;
    const auto position = [&](const std::function<bool(const std::string&)>& which, bool last) {
      std::vector<std::size_t> found;
      for (std::size_t i = 0; i < run.log.size(); ++i) {
        if (which(run.log[i])) found.push_back(i);
      }
      EXPECT_FALSE(found.empty());
      return found.empty() ? 0 : last ? found.back() : found.front();
    };
    const auto syncs = [&](const std::string& call) { return call.starts_with("syncfs "); };
    const auto named = [&](const std::string& call) { return call.starts_with("name ") && call.ends_with(".PND"); };
    const auto append = [&](const std::string& call) { return call.starts_with("append "); };
    const auto removed = [&](const std::string& call) { return call.starts_with("remove ") && call.ends_with(".PND"); };
    EXPECT_EQ(std::count_if(run.log.begin(), run.log.end(), syncs), 2);
    const std::size_t first = position(syncs, false);
    const std::size_t second = position(syncs, true);
    EXPECT_LT(position(named, true), first);
    EXPECT_LT(first, position(append, false));
    EXPECT_LT(position(append, true), second);
    EXPECT_LT(second, position(removed, false));
    EXPECT_EQ(std::count_if(run.log.begin(), run.log.end(), [](const auto& call) { return call == "sync"; }), 0)
        << "no file synced on its own";
  }
}

// What a killed run left is taken away by the next one, and only that.
TEST_F(HatchingTest, WhatAKilledRunLeftGoesAndWhatIsListedStays) {
  configure(
      "AREA NEWFILES 2:250/2 2:250/2.1 1:104/36\nPASSWORD 2:250/2 SECRET\nPASSWORD 2:250/2.1 POINT\n"
      "PASSWORD 1:104/36 ZONEONE\n");
  ASSERT_EQ(hatch().status, 0);
  const Spooled hatched = spooled();
  pid_t gone = ::fork();
  if (gone == 0) ::_exit(0);
  ::waitpid(gone, nullptr, 0);
  const std::string stale = std::to_string(gone) + " quild-hatch " + platform::hostName().substr(0, 24) + " 1\n";
  // Left behind: a flag of each kind, a TIC and a spool folder that nothing
  // lists, a spool folder whose file binkd sent, half-made names.
  tree.write("outb/00fa0004.bsy", stale);
  tree.write("outb.001/00680025.bsy", stale);
  tree.write("outb/00fa0002.pnt/00000002.bsy", stale);
  tree.write("outb/00fa0005.bsy", "4242 binkd\n");
  tree.write("outb/00fa0006.bsy", std::to_string(gone) + " quild-hatch elsewhere 1\n");
  tree.write("outb/QH000001.TIC", "an unlisted TIC");
  tree.write("outb/quild-spool/QH000001/GAME.ZIP", "unlisted");
  tree.mkdir("outb/quild-spool/QH000002");
  tree.write("outb/00fa0007.flo", "~" + tree.path("outb/quild-spool/QH000002/GAME.ZIP").string() + "\r\n");
  tree.write("outb/.quild-" + std::to_string(gone) + "-0", "half");
  tree.write("outb/.quild-" + std::to_string(::getpid()) + "-0", "still being written");
  tree.write("outb/QH000003.TIC", "another program's TIC is not ours to judge");
  fs::rename(tree.path("outb/QH000003.TIC"), tree.path("outb/XX000003.TIC"));
  const HatchRun run = hatch(kFlush);
  EXPECT_EQ(run.status, 0);
  const std::string outb = tree.path("outb").string();
  EXPECT_EQ(run.err, "quild-hatch: removed the busy flag " + outb +
                         "/00fa0002.pnt/00000002.bsy, which a quild-hatch left that "
                         "no longer runs\n"
                         "quild-hatch: removed the busy flag " +
                         outb +
                         "/00fa0004.bsy, which a quild-hatch left that no longer "
                         "runs\n"
                         "quild-hatch: removed the busy flag " +
                         outb +
                         ".001/00680025.bsy, which a quild-hatch left that no "
                         "longer runs\n"
                         "quild-hatch: removed " +
                         outb +
                         "/QH000001.TIC, which no flow file and no pending record lists\n"
                         "quild-hatch: removed the spool folder " +
                         outb +
                         "/quild-spool/QH000001, which no flow file and no "
                         "pending record lists\n");
  EXPECT_TRUE(tree.exists("outb/XX000003.TIC"));
  fs::remove(tree.path("outb/XX000003.TIC"));
  const Spooled left = spooled();
  EXPECT_EQ(left.tics, hatched.tics);
  EXPECT_EQ(left.spools, hatched.spools);
  EXPECT_EQ(left.flags, (std::vector<std::string>{"outb/00fa0005.bsy", "outb/00fa0006.bsy"}));
  EXPECT_EQ(left.hidden, std::vector<std::string>{"outb/.quild-" + std::to_string(::getpid()) + "-0"});
  fs::remove(tree.path("outb/.quild-" + std::to_string(::getpid()) + "-0"));
  expectNothingHalfMade({"outb/00fa0005.bsy", "outb/00fa0006.bsy"});

  // While a flow file cannot be read, nothing it might list goes.
  tree.write("outb/QH000004.TIC", "unlisted, or not?");
  const int read = callNumber("read " + outb + "/00fa0002.flo", 1, kFlush);
  const HatchRun blind = hatch(kFlush, [&](test::HostDouble& host) { host.failCall(read, DosError::GeneralFailure); });
  EXPECT_EQ(blind.err, "");
  EXPECT_TRUE(tree.exists("outb/QH000004.TIC"));
  EXPECT_EQ(hatch(kFlush).status, 0);
  EXPECT_FALSE(tree.exists("outb/QH000004.TIC"));
}

// Every call of a run failed in turn, with each kind of fault, on the board
// as it is and with one link busy: whatever fails, the file is owed to every
// link (queued, or deferred with a record) and the status is 0, or to none
// and the status is 1; nothing half-made stays, and standard output names
// the links as they are.
TEST_F(HatchingTest, EveryCallFailedInTurnLeavesTheFileOwedToEveryLinkOrToNone) {
  for (const bool busy : {false, true}) {
    SCOPED_TRACE(busy ? "2:250/3 busy" : "no link busy");
    if (busy) tree.write("outb/00fa0003.bsy", "4242 binkd\n");
    const std::vector<std::string> othersFlags =
        busy ? std::vector<std::string>{"outb/00fa0003.bsy"} : std::vector<std::string>{};
    // With a busy link, the listing names the file already and is replaced;
    // else it is made.
    const std::string listing = busy ? kOldListed : "";
    if (busy) tree.write("dl/FILES.BBS", listing);
    const int calls = static_cast<int>(dryRun().log.size());
    ASSERT_GT(calls, 30);
    int owedToAll = 0;
    for (const DosError error : {DosError::AccessDenied, DosError::None, DosError::GeneralFailure}) {
      for (int call = 1; call <= calls; ++call) {
        SCOPED_TRACE("call " + std::to_string(call) + ", error " + std::to_string(static_cast<int>(error)));
        Board board;
        if (busy) board.tree.write("outb/00fa0003.bsy", "4242 binkd\n");
        if (busy) board.tree.write("dl/FILES.BBS", listing);
        const HatchRun run = board.hatch(kHatchLine, [&](test::HostDouble& host) { host.failCall(call, error); });
        const Owed owed = board.expectNothingHalfMade(othersFlags, run.err);
        const bool listed = board.expectListing(listing);
        EXPECT_EQ(listed, run.status == 0 && run.err.find("GAME.ZIP hatched, but not listed: ") == std::string::npos)
            << run.err;
        if (run.status == 0) {
          ++owedToAll;
          for (const auto& [link, flow] : kFlowFiles) {
            EXPECT_NE(owed.queued.count(flow) == 1, owed.deferred.count(link) == 1) << link;
          }
          if (busy) {
            EXPECT_EQ(owed.deferred.count("2:250/3"), 1u);
          }
          EXPECT_EQ(run.out, hatchedLine(owed, run.err));
        } else {
          EXPECT_EQ(run.status, 1);
          EXPECT_TRUE(owed.empty()) << run.err;
          EXPECT_EQ(run.out, "");
          EXPECT_THAT(run.err, StartsWith("quild-hatch: "));
        }
      }
    }
    EXPECT_GT(owedToAll, calls) << "most faults are in a link's queueing, which defers it";
  }
}

// The same for a --flush of a deferred link: whatever fails, the link is
// queued or still deferred, and a run without faults afterwards leaves its
// flow file listing the TIC exactly once.
TEST_F(HatchingTest, EveryCallOfAFlushFailedInTurnStillQueuesTheLinkExactlyOnce) {
  deferFirstLink();
  const int calls = static_cast<int>(dryRun(kFlush).log.size());
  ASSERT_GT(calls, 10);
  for (const DosError error : {DosError::AccessDenied, DosError::None, DosError::GeneralFailure}) {
    for (int call = 1; call <= calls; ++call) {
      SCOPED_TRACE("call " + std::to_string(call) + ", error " + std::to_string(static_cast<int>(error)));
      Board board;
      const std::string tic = board.deferFirstLink();
      const HatchRun run = board.hatch(kFlush, [&](test::HostDouble& host) { host.failCall(call, error); });
      const Owed owed = board.expectNothingHalfMade({}, run.err);
      const bool queued = owed.queued.count("outb/00fa0002.flo") == 1;
      EXPECT_NE(queued, owed.deferred.count("2:250/2") == 1);
      EXPECT_EQ(board.listings("outb/00fa0002.flo", tic), queued ? 1 : 0);
      EXPECT_EQ(run.out, queued ? kDated + "GAME.ZIP hatched into NEWFILES: now queued for 2:250/2\n" : "");
      EXPECT_EQ(run.status, queued ? 0 : 1) << run.err;
      // What a message said stays is taken away by hand, as the sysop would.
      for (const auto& flag : board.spooled().flags) fs::remove(board.tree.path(flag));
      const HatchRun after = board.hatch(kFlush);
      EXPECT_EQ(after.status, 0) << after.err;
      EXPECT_EQ(board.listings("outb/00fa0002.flo", tic), 1);
      EXPECT_TRUE(board.spooled().records.empty());
    }
  }
}

// An ending signal at every call in turn, of a hatch with one link busy and
// of a flush: when the program ends, no busy flag of ours and no unlisted
// TIC is left, the file is owed to every link or to none, and a flush
// afterwards queues what is owed exactly once.
TEST_F(HatchingTest, AnEndingSignalAtAnyCallLeavesNothingHalfMade) {
  tree.write("outb/00fa0003.bsy", "4242 binkd\n");
  tree.write("dl/FILES.BBS", kOldListed);
  const int calls = static_cast<int>(dryRun().log.size());
  int ended = 0;
  for (int call = 1; call <= calls; ++call) {
    SCOPED_TRACE("signal at call " + std::to_string(call));
    Board board;
    board.tree.write("outb/00fa0003.bsy", "4242 binkd\n");
    board.tree.write("dl/FILES.BBS", kOldListed);
    const HatchRun run = board.hatch(kHatchLine, [&](test::HostDouble& host) { host.signalAtCall(call); });
    ended += run.ended ? 1 : 0;
    const Owed owed = board.expectNothingHalfMade({"outb/00fa0003.bsy"});
    EXPECT_EQ(board.expectListing(kOldListed), !owed.empty()) << "the listing is written before the signal ends it";
    if (!owed.empty()) {
      EXPECT_EQ(owed.deferred.count("2:250/3"), 1u);
      EXPECT_NE(owed.queued.count("outb/00fa0002.flo") == 1, owed.deferred.count("2:250/2") == 1);
    }
  }
  EXPECT_EQ(ended, calls);

  fs::remove(tree.path("outb/00fa0003.bsy"));
  deferFirstLink();
  const int flushCalls = static_cast<int>(dryRun(kFlush).log.size());
  for (int call = 1; call <= flushCalls; ++call) {
    SCOPED_TRACE("signal at call " + std::to_string(call) + " of a flush");
    Board board;
    const std::string tic = board.deferFirstLink();
    const HatchRun run = board.hatch(kFlush, [&](test::HostDouble& host) { host.signalAtCall(call); });
    EXPECT_TRUE(run.ended);
    const Owed owed = board.expectNothingHalfMade();
    EXPECT_NE(owed.queued.count("outb/00fa0002.flo") == 1, owed.deferred.count("2:250/2") == 1);
    EXPECT_EQ(board.hatch(kFlush).status, 0);
    EXPECT_EQ(board.listings("outb/00fa0002.flo", tic), 1);
  }
}

}  // namespace
}  // namespace quild::hatch
