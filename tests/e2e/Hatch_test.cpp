#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "support/ProgramRun.h"
#include "support/TempTree.h"
#include "support/Unprivileged.h"

extern char** environ;

namespace quild {
namespace {

namespace fs = std::filesystem;
using test::TempTree;

const std::vector<std::string> kHatchLine{"/cC:\\TICK\\HATCH.CFG", "/aNEWFILES", "/fGAME.ZIP", "/dA", "fine", "game"};

// The built quild-hatch on a board in a temporary folder, C: mapped onto it:
// C:\DL\GAME.ZIP, the configuration C:\TICK\HATCH.CFG and the outbound outb.
class HatchProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    tree.write("dl/GAME.ZIP", "game");
    tree.mkdir("outb");
    configure("");
  }

  void configure(const std::string& more) const {
    tree.write("tick/hatch.cfg", "ADDRESS 2:250/1\nOUTBOUND " + tree.path("outb").string() +
                                     "\nFILES C:\\DL\nAREA NEWFILES 2:250/2 2:250/3\n" + more);
  }

  test::ProgramOutput hatch(const std::vector<std::string>& arguments = kHatchLine) const {
    return test::runProgram(QUILD_HATCH_BINARY, arguments, tree.root(), test::driveEnvironment(tree.root()));
  }

  std::vector<std::string> filesIn(std::string_view folder) const {
    std::vector<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator(tree.path(folder))) {
      if (!entry.is_directory()) names.push_back(fs::relative(entry.path(), tree.path(folder)).string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }

  TempTree tree;
};

TEST_F(HatchProgramTest, StatusAndStreams) {
  auto run = hatch({"--help"});
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.out.rfind("Usage: quild-hatch [/cCONFIG] /aAREA /fFILE [/dDESCRIPTION...]\n", 0), 0u) << run.out;
  EXPECT_EQ(run.err, "");
  run = hatch({"--version"});
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.out, "quild-hatch " QUILD_VERSION "\n");
  run = hatch({"/aNEWFILES", "-f", "GAME.ZIP"});
  EXPECT_EQ(run.exitCode, 2);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "quild-hatch: unknown argument \"-f\"\nTry 'quild-hatch --help' for more information.\n");
  run = hatch({"/cC:\\TICK\\HATCH.CFG", "/aNEWFILES", "/fNONE.ZIP"});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "quild-hatch: NONE.ZIP: cannot read C:\\DL\\NONE.ZIP (file not found)\n");
  EXPECT_TRUE(filesIn("outb").empty());

  run = hatch();
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.out, "GAME.ZIP hatched into NEWFILES for 2:250/2 2:250/3\n");
  EXPECT_EQ(run.err, "");
  const auto made = filesIn("outb");
  ASSERT_EQ(made.size(), 5u) << "two TICs, two flow files and the serial";
  EXPECT_EQ(made[0], "00fa0002.flo");
  EXPECT_EQ(made[1], "00fa0003.flo");
  EXPECT_EQ(made[4], "quild-hatch.serial");
  EXPECT_EQ(tree.read("outb/00fa0002.flo"),
            tree.path("dl/GAME.ZIP").string() + "\r\n^" + tree.path("outb/" + made[2]).string() + "\r\n");
  EXPECT_EQ(tree.read("outb/00fa0003.flo"),
            tree.path("dl/GAME.ZIP").string() + "\r\n^" + tree.path("outb/" + made[3]).string() + "\r\n");
}

TEST_F(HatchProgramTest, AnEndingSignalWhileALinkIsBusyLeavesNothingBehind) {
  tree.write("outb/00fa0002.bsy", "4242 binkd\n");
  const std::string log = tree.path("hatch.err").string();
  posix_spawn_file_actions_t actions;
  ::posix_spawn_file_actions_init(&actions);
  ::posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  ::posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, log.c_str(), O_WRONLY | O_CREAT, 0644);
  std::vector<std::string> words{QUILD_HATCH_BINARY};
  words.insert(words.end(), kHatchLine.begin(), kHatchLine.end());
  std::vector<std::string> environment = test::driveEnvironment(tree.root());
  std::vector<char*> argv;
  std::vector<char*> envp;
  for (auto& word : words) argv.push_back(word.data());
  for (auto& entry : environment) envp.push_back(entry.data());
  argv.push_back(nullptr);
  envp.push_back(nullptr);
  ::posix_spawn_file_actions_addchdir_np(&actions, tree.root().c_str());
  pid_t child = -1;
  ASSERT_EQ(::posix_spawn(&child, QUILD_HATCH_BINARY, &actions, nullptr, argv.data(), envp.data()), 0);
  ::posix_spawn_file_actions_destroy(&actions);
  // The first link's TIC is there while the program waits for its flag.
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(4);
  bool waiting = false;
  while (!waiting && std::chrono::steady_clock::now() < until) {
    for (const auto& entry : fs::directory_iterator(tree.path("outb"))) {
      waiting = waiting || entry.path().extension() == ".TIC";
    }
    if (!waiting) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ASSERT_TRUE(waiting) << tree.read("hatch.err");
  const auto signalled = std::chrono::steady_clock::now();
  ::kill(child, SIGTERM);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_LT(std::chrono::steady_clock::now() - signalled, std::chrono::seconds(2)) << "the wait ends at once";
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << "status " << status;
  EXPECT_EQ(filesIn("outb"), (std::vector<std::string>{"00fa0002.bsy", "quild-hatch.serial"}));
  EXPECT_EQ(tree.read("outb/00fa0002.bsy"), "4242 binkd\n");
}

// A real refusal: the program runs as a user who may not write into the
// outbound or beside it; the TICs wait in a folder of their own.
TEST_F(HatchProgramTest, AnOutboundTheUserMayNotWriteInto) {
  tree.mkdir("spool/outb");
  tree.mkdir("tics");
  tree.write("tick/hatch.cfg", "ADDRESS 2:250/1\nOUTBOUND " + tree.path("spool/outb").string() +
                                   "\nFILES C:\\DL\nTICS C:\\TICS\nAREA GAMES 1:104/36 2:250/2\n");
  tree.mkdir("bin");
  fs::copy_file(QUILD_HATCH_BINARY, tree.path("bin/quild-hatch"));
  const test::Unprivileged user(tree.root());
  user.keepFromWriting(tree.path("spool"));
  fs::permissions(tree.path("spool/outb"), fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                  fs::perm_options::remove);
  const auto run =
      user.run(tree.path("bin/quild-hatch").string(), {"/cC:\\TICK\\HATCH.CFG", "/aGAMES", "/fGAME.ZIP", "/dA", "game"},
               tree.root(), test::driveEnvironment(tree.root()));
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "quild-hatch: GAME.ZIP not queued for 1:104/36: cannot make the folder " +
                         tree.path("spool/outb.001").string() +
                         " (access denied)\n"
                         "quild-hatch: GAME.ZIP not queued for 2:250/2: cannot make the busy flag " +
                         tree.path("spool/outb/00fa0002.bsy").string() + " (access denied)\n");
  EXPECT_EQ(filesIn("spool"), std::vector<std::string>{});
  EXPECT_EQ(filesIn("tics"), std::vector<std::string>{"quild-hatch.serial"}) << "no TIC left";
}

}  // namespace
}  // namespace quild
