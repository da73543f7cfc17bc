#include <gtest/gtest.h>
#include <sys/stat.h>

#include "support/Banner.h"
#include "support/ProgramRun.h"
#include "support/TempTree.h"

namespace quild {
namespace {

using test::TempTree;

using test::kBanner;

// A board with every keyword set, uploads in C:\UP and a Hatch stand-in that
// records its arguments, one a line, and says what it did.
class CycleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    tree.write("quild.ctl",
               "LIST-NAME files.bbs\r\nUPLOAD c:\\up\r\nDOWNLOAD c:\\dl\r\nDESCRIPTION-LENGTH 60\r\n"
               "HATCH-BAT dohatch.bat\r\nHATCH-LOCATION c:\\tick\\hatch\r\nHATCH-CONFIG tick.cfg\r\n"
               "ECHO-OFF @echo off\r\nECHO-AREA newfiles\r\nHATCH-LOG c:\\tick\\hatch.log\r\n");
    tree.mkdir("dl");
    tree.write("tick/hatch",
               "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done >> \"$(dirname \"$0\")/args.txt\"\n"
               "echo \"hatched $3\"\n");
    ::chmod(tree.path("tick/hatch").c_str(), 0755);
  }

  test::ProgramOutput quild(const std::vector<std::string>& extra = {}) const {
    return test::runProgram(QUILD_BINARY, {}, tree.root(), test::driveEnvironment(tree.root(), extra));
  }

  TempTree tree;
};

TEST_F(CycleTest, UploadsAreMovedAnnouncedAndTheListingConsumed) {
  tree.write("up/files.bbs", "GAME.ZIP  A fine   game\r\ntool.arj Tools\r\n");
  const std::string game = std::string("PK\x03\x04", 4) + std::string(3000, '\x7f') + std::string("\0\x1a\r\n", 4);
  tree.write("up/GAME.ZIP", game);
  tree.write("up/tool.arj", "arj");
  const auto run = quild();
  EXPECT_EQ(run.out, kBanner + "GAME.ZIP      A fine game\r\ntool.arj      Tools\r\n");
  EXPECT_EQ(tree.read("dl/GAME.ZIP"), game);
  EXPECT_EQ(tree.read("dl/tool.arj"), "arj");
  EXPECT_FALSE(tree.exists("up/GAME.ZIP"));
  EXPECT_FALSE(tree.exists("up/tool.arj"));
  EXPECT_FALSE(tree.exists("up/files.bbs"));
  EXPECT_FALSE(tree.exists("DOHATCH.BAT"));
  EXPECT_FALSE(tree.exists("dohatch.bat"));
  EXPECT_EQ(tree.read("tick/args.txt"),
            "/cTICK.CFG\n/aNEWFILES\n/fGAME.ZIP\n/dA\nfine\ngame\n/cTICK.CFG\n/aNEWFILES\n/ftool.arj\n/dTools\n");
  EXPECT_EQ(tree.read("tick/HATCH.LOG"), "hatched /fGAME.ZIP\nhatched /ftool.arj\n");
}

TEST_F(CycleTest, HostileDescriptionsReachHatchAsPlainText) {
  tree.write("up/files.bbs", "EVIL.ZIP 100% $(touch pwned) `touch pwned` ; touch pwned & %PATH% %1\r\n");
  tree.write("up/EVIL.ZIP", "x");
  quild();
  EXPECT_FALSE(tree.exists("pwned"));
  EXPECT_FALSE(tree.exists("up/pwned"));
  EXPECT_EQ(tree.read("tick/args.txt"),
            "/cTICK.CFG\n/aNEWFILES\n/fEVIL.ZIP\n/d100%\n$(touch\npwned)\n`touch\npwned`\n;\ntouch\npwned\n&\n%PATH%\n%1\n");
}

TEST_F(CycleTest, ALowerCaseComspecDoesNotCount) {
  tree.write("up/files.bbs", "A.ZIP a\r\n");
  tree.write("up/A.ZIP", "a");
  quild({"comspec=/no/such/interpreter"});
  EXPECT_EQ(tree.read("dl/A.ZIP"), "a");
  EXPECT_FALSE(tree.exists("up/files.bbs"));
}

TEST_F(CycleTest, AFailedCopyStillDeletesTheUpload) {
  // The batch lines are a fixed format: DEL follows COPY whatever its outcome.
  std::filesystem::remove(tree.path("dl"));
  tree.write("up/files.bbs", "A.ZIP a\r\n");
  tree.write("up/A.ZIP", "a");
  const auto run = quild();
  EXPECT_EQ(run.out, kBanner + "A.ZIP         a\r\n");
  EXPECT_FALSE(tree.exists("up/A.ZIP"));
  EXPECT_FALSE(tree.exists("up/files.bbs"));
}

}  // namespace
}  // namespace quild
