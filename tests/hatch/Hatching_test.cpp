#include "hatch/Hatching.h"

#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/PosixHost.h"
#include "platform/ProcessStart.h"
#include "support/HostDouble.h"
#include "support/TempTree.h"

namespace quild::hatch {
namespace {

namespace fs = std::filesystem;
using platform::DosError;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::StartsWith;

constexpr std::int64_t kNow = 1766526600;  // Tue Dec 23 21:50:00 2025 UTC
constexpr std::int64_t kModified = 1766520000;
const std::string kGame = std::string("PK\x03\x04", 4) + std::string(70000, '\x7f') + std::string("\0\r\n\x1a", 4);

const std::vector<std::string> kHatchLine{"/cC:\\TICK\\HATCH.CFG", "/aNEWFILES", "/fGAME.ZIP", "/dA", "fine", "game"};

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
  std::vector<std::string> flags;                // busy flags, paths below the tree
};

// A board in a temporary folder, C: mapped onto it: C:\DL\GAME.ZIP, the
// configuration C:\TICK\HATCH.CFG and the outbound folder outb, which also
// holds the TICs.
struct Board {
  Board() {
    tree.write("dl/GAME.ZIP", kGame);
    setModified("dl/GAME.ZIP", kModified);
    tree.mkdir("outb");
    configure("AREA NEWFILES 2:250/2 2:250/3\nPASSWORD 2:250/2 SECRET\nFLAVOUR 2:250/3 hold\n");
  }

  void configure(const std::string& statements) const {
    tree.write("tick/hatch.cfg",
               "ADDRESS 2:250/1\nOUTBOUND " + tree.path("outb").string() + "\nFILES C:\\DL\n" + statements);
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
    run.status = runHatch({host.disk, host.handles, host.spooling, host.clock, host.signals}, host.terminal, arguments,
                          environment, platform::processId());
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

  // The number of the call whose log entry is `entry` (the `occurrence`th
  // such one) in a run as `hatch()` makes it.
  int callNumber(const std::string& entry, int occurrence = 1) const {
    const HatchRun run = dryRun();
    for (std::size_t i = 0; i < run.log.size(); ++i) {
      if (run.log[i].starts_with(entry) && --occurrence == 0) return static_cast<int>(i) + 1;
    }
    ADD_FAILURE() << "no call " << entry;
    return 0;
  }

  // The same run on a copy of the board, to count its calls; its log names
  // the files by their places on this board.
  HatchRun dryRun() const {
    Board copy;
    for (const auto& entry : fs::recursive_directory_iterator(tree.root())) {
      const auto relative = fs::relative(entry.path(), tree.root());
      if (entry.is_directory()) fs::create_directories(copy.tree.root() / relative);
      if (entry.is_regular_file()) {
        fs::copy_file(entry.path(), copy.tree.root() / relative, fs::copy_options::overwrite_existing);
      }
    }
    copy.tree.write("tick/hatch.cfg", replaced(tree.read("tick/hatch.cfg"), tree.root(), copy.tree.root()));
    HatchRun run = copy.hatch();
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
      if (!entry.is_regular_file()) continue;
      const std::string relative = fs::relative(entry.path(), tree.root()).string();
      std::string extension = entry.path().extension().string();
      std::transform(extension.begin(), extension.end(), extension.begin(), ::tolower);
      if (extension == ".bsy") found.flags.push_back(relative);
      if (extension == ".tic") found.tics.push_back(relative);
      if (extension.size() == 4 && extension.substr(2) == "lo") found.flowFiles[relative] = tree.read(relative);
    }
    std::sort(found.tics.begin(), found.tics.end());
    std::sort(found.flags.begin(), found.flags.end());
    return found;
  }

  // No flag of ours, no half line in a flow file, every TIC listed by a flow
  // file and every TIC a flow file lists there; but for what the messages
  // `told` say stays, as when its removal failed. The flow files that list
  // the data file.
  std::set<std::string> expectNothingHalfMade(const std::vector<std::string>& othersFlags = {},
                                              const std::string& told = "") const {
    const auto toldToStay = [&](const std::string& relative) {
      return told.find(tree.path(relative).string() + " stays") != std::string::npos;
    };
    const Spooled now = spooled();
    std::vector<std::string> flags;
    std::copy_if(now.flags.begin(), now.flags.end(), std::back_inserter(flags),
                 [&](const std::string& flag) { return !toldToStay(flag); });
    EXPECT_EQ(flags, othersFlags);
    std::set<std::string> listedTics;
    std::set<std::string> listing;
    const std::string data = tree.path("dl/GAME.ZIP").string();
    for (const auto& [flow, bytes] : now.flowFiles) {
      EXPECT_TRUE(bytes.empty() || bytes.ends_with("\r\n")) << flow << ": " << bytes;
      for (std::size_t at = 0; at < bytes.size();) {
        const auto end = bytes.find("\r\n", at);
        const std::string line = bytes.substr(at, end - at);
        at = end == std::string::npos ? bytes.size() : end + 2;
        if (line == data) {
          listing.insert(flow);
        } else if (line.starts_with("^")) {
          listedTics.insert(fs::relative(line.substr(1), tree.root()).string());
          EXPECT_TRUE(fs::exists(line.substr(1))) << flow << " lists " << line;
        }
      }
    }
    for (const auto& tic : now.tics) {
      EXPECT_TRUE(listedTics.count(tic) || toldToStay(tic)) << tic << " is listed by no flow file";
    }
    return listing;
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
  EXPECT_EQ(run.out, "TEST.TXT hatched into TESTFILE for 2:250/2\n");
  // A new serial file starts from the clock: 1766526600 is 694B0E88.
  EXPECT_EQ(tree.read("outb/QH4B0E88.TIC"),
            "Area TESTFILE\r\n"
            "Origin 2:250/1\r\n"
            "From 2:250/1\r\n"
            "File TEST.TXT\r\n"
            "Size 9\r\n"
            "Date 1766526600\r\n"
            "Desc CRC test vector\r\n"
            "Created by quild-hatch " QUILD_VERSION "\r\n"
            "Crc CBF43926\r\n"
            "Path 2:250/1 1766526600 Tue Dec 23 21:50:00 2025 UTC\r\n"
            "Seenby 2:250/1\r\n"
            "Seenby 2:250/2\r\n"
            "Pw SECRET\r\n");
  EXPECT_EQ(tree.read("outb/00fa0002.flo"),
            tree.path("dl/TEST.TXT").string() + "\r\n^" + tree.path("outb/QH4B0E88.TIC").string() + "\r\n");
  EXPECT_EQ(tree.read("outb/quild-hatch.serial"), "4B0E89\n");
  EXPECT_EQ(tree.read("dl/TEST.TXT"), "123456789") << "the data file stays where it is";
}

TEST_F(HatchingTest, EveryLinkGetsItsOwnTicInTheFlowFileOfItsZonePointAndFlavour) {
  configure(
      "AREA NewFiles 2:250/2 2:250/3 1:104/36 2:250/2.1 2:250/4\nAREADESC NEWFILES New uploads\n"
      "PASSWORD 2:250/2 SECRET\nPASSWORD 2:250/2.1 POINT\n"
      "FLAVOUR 2:250/3 hold\nFLAVOUR 1:104/36 crash\nFLAVOUR 2:250/2.1 direct\nFLAVOUR 2:250/4 immediate\n");
  // The file as it is spelled on disk.
  fs::rename(tree.path("dl/GAME.ZIP"), tree.path("dl/game.zip"));
  const HatchRun run = hatch();
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.out, "game.zip hatched into NewFiles for 2:250/2 2:250/3 1:104/36 2:250/2.1 2:250/4\n");
  const Spooled made = spooled();
  EXPECT_THAT(made.tics, ElementsAre("outb/QH4B0E88.TIC", "outb/QH4B0E89.TIC", "outb/QH4B0E8A.TIC", "outb/QH4B0E8B.TIC",
                                     "outb/QH4B0E8C.TIC"));
  const std::string data = tree.path("dl/game.zip").string();
  const auto lines = [&](const char* tic) { return data + "\r\n^" + tree.path(tic).string() + "\r\n"; };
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
  EXPECT_EQ(tree.read("outb/QH4B0E89.TIC"), common);
  EXPECT_EQ(tree.read("outb/QH4B0E8B.TIC"), common + "Pw POINT\r\n");
  expectNothingHalfMade();
}

TEST_F(HatchingTest, FlowFilesAreAppendedToAndTicNamesNeverComeTwice) {
  // Another program's lines, the last one unended, and an old TIC of the
  // name the serial gives next.
  tree.write("outb/00fa0002.flo", "~/srv/old/sent.zip\r\n/srv/other.zip");
  tree.write("outb/quild-hatch.serial", "00FFFF\n");
  tree.write("outb/qh00ffff.tic", "an older TIC");
  EXPECT_EQ(hatch().status, 0);
  EXPECT_EQ(hatch().status, 0);
  const std::string data = tree.path("dl/GAME.ZIP").string();
  const auto lines = [&](const char* tic) { return data + "\r\n^" + tree.path(tic).string() + "\r\n"; };
  EXPECT_EQ(tree.read("outb/00fa0002.flo"),
            "~/srv/old/sent.zip\r\n/srv/other.zip\r\n" + lines("outb/QH010000.TIC") + lines("outb/QH010002.TIC"));
  EXPECT_EQ(tree.read("outb/00fa0003.hlo"), lines("outb/QH010001.TIC") + lines("outb/QH010003.TIC"));
  EXPECT_EQ(tree.read("outb/qh00ffff.tic"), "an older TIC");
  EXPECT_EQ(tree.read("outb/quild-hatch.serial"), "010004\n");
}

TEST_F(HatchingTest, TheConfigurationComesFromTheCommandLineTheEnvironmentOrEtc) {
  tree.write("other.cfg", tree.read("tick/hatch.cfg"));
  const std::vector<std::string> noConfig{"/aNEWFILES", "/fGAME.ZIP"};
  HatchRun run = hatch(noConfig, {}, {"QUILD_HATCH_CONFIG=C:\\OTHER.CFG"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.log.front(), "open C:\\OTHER.CFG");
  run = hatch(kHatchLine, {}, {"QUILD_HATCH_CONFIG=C:\\OTHER.CFG"});
  EXPECT_EQ(run.log.front(), "open C:\\TICK\\HATCH.CFG") << "/c first";
  run = hatch(noConfig, [](test::HostDouble& host) { host.failCall(1, DosError::FileNotFound); },
              {"QUILD_HATCH_CONFIG="});
  EXPECT_EQ(run.log.front(), "open /etc/quild/hatch.cfg");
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
      {"the TIC folder is a file", [](Board& t) { t.configure("AREA NEWFILES 2:250/2\nTICS C:\\TICK\\HATCH.CFG\n"); },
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
    const Spooled left = board.spooled();
    EXPECT_TRUE(left.tics.empty() && left.flowFiles.empty() && left.flags.empty());
  }
}

TEST_F(HatchingTest, ABusyLinkIsSkippedAfterAFewSecondsAndTheOthersStillGetTheFile) {
  tree.write("outb/00FA0002.BSY", "4242 binkd\n");
  const HatchRun run = hatch();
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "quild-hatch: GAME.ZIP not queued for 2:250/2: the link is busy (" +
                         tree.path("outb/00fa0002.bsy").string() + " stayed for 5 seconds)\n");
  EXPECT_EQ(run.out, "GAME.ZIP hatched into NEWFILES for 2:250/3\n");
  EXPECT_EQ(std::count(run.log.begin(), run.log.end(), "sleep 200"), 24);
  EXPECT_EQ(std::count(run.log.begin(), run.log.end(), "exclusive " + tree.path("outb/00fa0002.bsy").string()), 25);
  EXPECT_EQ(tree.read("outb/00FA0002.BSY"), "4242 binkd\n");
  EXPECT_EQ(expectNothingHalfMade({"outb/00FA0002.BSY"}), std::set<std::string>{"outb/00fa0003.hlo"});
  EXPECT_EQ(spooled().tics.size(), 1u);
}

TEST_F(HatchingTest, AFailedFlowFileWriteIsCutOffAndItsTicTakenAway) {
  tree.write("outb/00fa0002.flo", "/srv/other.zip\r\n");
  // The write of the lines into the first link's flow file stops short.
  const int write = callNumber("append " + tree.path("outb/00fa0002.flo").string()) + 2;
  const HatchRun run = hatch(kHatchLine, [&](test::HostDouble& host) { host.failCall(write, DosError::None); });
  ASSERT_EQ(run.log[static_cast<std::size_t>(write) - 1], "write");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "quild-hatch: GAME.ZIP not queued for 2:250/2: cannot write to the flow file " +
                         tree.path("outb/00fa0002.flo").string() + " (the disk is full)\n");
  EXPECT_EQ(run.out, "GAME.ZIP hatched into NEWFILES for 2:250/3\n");
  EXPECT_EQ(tree.read("outb/00fa0002.flo"), "/srv/other.zip\r\n");
  EXPECT_EQ(expectNothingHalfMade(), std::set<std::string>{"outb/00fa0003.hlo"});
}

TEST_F(HatchingTest, AFolderThatCannotBeMadeOrWritten) {
  configure("AREA NEWFILES 1:104/36 2:250/2\n");
  const int folders = callNumber("folders " + tree.path("outb.001").string());
  HatchRun run = hatch(kHatchLine, [&](test::HostDouble& host) { host.failCall(folders, DosError::AccessDenied); });
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "quild-hatch: GAME.ZIP not queued for 1:104/36: cannot make the folder " +
                         tree.path("outb.001").string() + " (access denied)\n");
  EXPECT_EQ(run.out, "GAME.ZIP hatched into NEWFILES for 2:250/2\n");
  EXPECT_EQ(expectNothingHalfMade(), std::set<std::string>{"outb/00fa0002.flo"});

  fs::remove_all(tree.path("outb"));
  tree.mkdir("outb");
  const int unnamed = callNumber("unnamed", 2);
  run = hatch(kHatchLine, [&](test::HostDouble& host) { host.failCall(unnamed, DosError::AccessDenied); });
  EXPECT_EQ(run.err, "quild-hatch: GAME.ZIP not queued for 2:250/2: cannot write a TIC file in " +
                         tree.path("outb").string() + " (access denied)\n");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(expectNothingHalfMade(), std::set<std::string>{"outb.001/00680024.flo"});
}

TEST_F(HatchingTest, ADamagedSerialFileIsNeverGuessedAt) {
  tree.write("outb/quild-hatch.serial", "12345\n");
  const HatchRun run = hatch();
  EXPECT_EQ(run.status, 1);
  const std::string problem =
      ": " + tree.path("outb/quild-hatch.serial").string() + " holds no TIC serial (six hex digits and a line feed)\n";
  EXPECT_EQ(run.err, "quild-hatch: GAME.ZIP not queued for 2:250/2" + problem +
                         "quild-hatch: GAME.ZIP not queued for 2:250/3" + problem);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(tree.read("outb/quild-hatch.serial"), "12345\n");
  const Spooled left = spooled();
  EXPECT_TRUE(left.tics.empty() && left.flowFiles.empty() && left.flags.empty());
}

// Every call of a run failed in turn, with each kind of fault: whatever
// fails, the run ends with a status that says so, nothing half-made stays,
// and each link whose flow file lists the file is named on standard output.
TEST_F(HatchingTest, EveryCallFailedInTurnLeavesNothingHalfMade) {
  const int calls = static_cast<int>(dryRun().log.size());
  ASSERT_GT(calls, 30);
  int runs = 0;
  for (const DosError error : {DosError::AccessDenied, DosError::None, DosError::GeneralFailure}) {
    for (int call = 1; call <= calls; ++call) {
      SCOPED_TRACE("call " + std::to_string(call) + ", error " + std::to_string(static_cast<int>(error)));
      Board board;
      const HatchRun run = board.hatch(kHatchLine, [&](test::HostDouble& host) { host.failCall(call, error); });
      ++runs;
      const std::set<std::string> listing = board.expectNothingHalfMade({}, run.err);
      std::string named;
      if (listing.count("outb/00fa0002.flo")) named += " 2:250/2";
      if (listing.count("outb/00fa0003.hlo")) named += " 2:250/3";
      EXPECT_EQ(run.out, named.empty() ? "" : "GAME.ZIP hatched into NEWFILES for" + named + "\n");
      EXPECT_EQ(run.status, listing.size() == 2 && run.err.empty() ? 0 : 1) << run.err;
      if (run.status != 0) {
        EXPECT_THAT(run.err, StartsWith("quild-hatch: "));
      }
    }
  }
  EXPECT_EQ(runs, 3 * calls);
}

// An ending signal at every call in turn: when the program ends, no busy
// flag of ours and no unlisted TIC is left, whatever it was doing.
TEST_F(HatchingTest, AnEndingSignalAtAnyCallLeavesNothingHalfMade) {
  tree.write("outb/00fa0003.bsy", "4242 binkd\n");
  const int calls = static_cast<int>(dryRun().log.size());
  int ended = 0;
  for (int call = 1; call <= calls; ++call) {
    SCOPED_TRACE("signal at call " + std::to_string(call));
    Board board;
    board.tree.write("outb/00fa0003.bsy", "4242 binkd\n");
    const HatchRun run = board.hatch(kHatchLine, [&](test::HostDouble& host) { host.signalAtCall(call); });
    ended += run.ended ? 1 : 0;
    board.expectNothingHalfMade({"outb/00fa0003.bsy"});
  }
  EXPECT_EQ(ended, calls);
}

}  // namespace
}  // namespace quild::hatch
