#include <gtest/gtest.h>
#include <signal.h>

#include <cstdint>

#include <filesystem>
#include <string>

#include "command/CommandRun.h"

namespace quild::test {
namespace {

// The leading blank lets this follow a program name directly. One case writes the first switch
// straight against the name instead, and the recorded arguments must be the same.
constexpr std::string_view kHatchArguments = " /cTICK.CFG /aNEWFILES /fGAME.ZIP /dA fine game";
constexpr std::string_view kRecorded = "/cTICK.CFG\n/aNEWFILES\n/fGAME.ZIP\n/dA\nfine\ngame\n";

TEST(CommandProgramTest, FindsTheProgramAndGivesItTheWordsAsArguments) {
  struct Case {
    std::string line;
    std::string folder;
    std::string path;  // "ROOT" stands for the tree's host folder
  };
  // The first two lines name the program by its path, the third finds it in the current folder,
  // and the rest need PATH. PATH entries may be empty, in either letter case, end in a backslash,
  // or be host folders separated by colons.
  const std::vector<Case> cases{
      {"C:\\TICK\\HATCH" + std::string(kHatchArguments), "up", "/usr/bin:/bin"},
      {"C:\\TICK\\HATCH/cTICK.CFG /aNEWFILES /fGAME.ZIP /dA fine game", "up", "/usr/bin:/bin"},
      {"hatch" + std::string(kHatchArguments), "tick", "/usr/bin:/bin"},
      {"HATCH" + std::string(kHatchArguments), "up", "C:\\NOPE;;c:\\tick\\;C:\\UP"},
      {"Hatch" + std::string(kHatchArguments), "up", "C:\\TICK"},
      {"HATCH" + std::string(kHatchArguments), "up", "/usr/bin:ROOT/tick"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line + " with PATH " + c.path);
    // A fresh tree for each case keeps the ARGS.TXT of an earlier case from passing for this
    // one's.
    CommandTree tree;
    tree.mkdir("up");
    tree.recorder("tick/hatch");
    std::string path = c.path;
    if (const auto root = path.find("ROOT"); root != std::string::npos) path.replace(root, 4, tree.root());
    const ProgramOutput result = tree.run(c.line, c.folder, {"PATH=" + path});
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(tree.read("ARGS.TXT"), kRecorded);
  }
}

TEST(CommandProgramTest, TriesComExeAndBatBeforeTheBareName) {
  CommandTree tree;
  tree.recorder("tick/hatch");
  // All the candidates share one folder, so only the extension decides: the batch file wins over
  // the bare name, and once hatch.exe exists it wins over the batch file. The recorder under the
  // bare name must never run.
  tree.write("tick/HATCH.BAT", "@ECHO the batch file got %1\r\n");
  EXPECT_EQ(tree.run("C:\\TICK\\HATCH /fGAME.ZIP").out, "the batch file got /fGAME.ZIP\r\n");
  tree.script("tick/hatch.exe", "echo the exe\n");
  EXPECT_EQ(tree.run("C:\\TICK\\HATCH").out, "the exe\n");
  EXPECT_FALSE(tree.exists("ARGS.TXT"));
}

TEST(CommandProgramTest, ProgramsGetTheEnvironmentAsSet) {
  CommandTree tree;
  tree.script("tick/showarea", "echo \"area=$AREA\"\n");
  tree.write("RUN.BAT", "@set area=NEWFILES\r\n@C:\\TICK\\SHOWAREA\r\n");
  EXPECT_EQ(tree.run("RUN.BAT").out, "area=NEWFILES\n");
}

TEST(CommandProgramTest, WhatCannotBeFoundOrRunIsTold) {
  CommandTree tree;
  tree.write("tick/DATA", "not a program");
  tree.write("tick/NOBANG", "echo hi\n");
  // The file may be executed but has no #! line, so the system refuses to start it. A shell would
  // fall back to reading it as a script; here it must be told as a program that cannot run.
  tree.setMode("tick/NOBANG", std::filesystem::perms::owner_all);
  tree.mkdir("tick/FOLDER");
  struct Case {
    std::string line;
    std::string expected;
  };
  // The last two lines redirect their output, yet the message is still expected on the
  // interpreter's own standard output and not in NUL or the log.
  const std::vector<Case> cases{
      {"HATCH /fGAME.ZIP", "Bad command or file name\r\n"},
      {"C:\\TICK\\FOLDER", "Bad command or file name\r\n"},
      {"C:\\NODIR\\HATCH", "Bad command or file name\r\n"},
      {"LS", "Bad command or file name\r\n"},  // PATH is a DOS one here
      {"C:\\TICK\\DATA > NUL", "Cannot run C:\\TICK\\DATA\r\n"},
      {"C:\\TICK\\NOBANG >> C:\\LOG.TXT", "Cannot run C:\\TICK\\NOBANG\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    const ProgramOutput result = tree.run(c.line, "", {"PATH=C:\\TICK"});
    EXPECT_EQ(result.out, c.expected);
    EXPECT_EQ(result.exitCode, 1);
  }
}

TEST(CommandProgramTest, ShellSyntaxArrivesAsPlainArguments) {
  CommandTree tree;
  tree.mkdir("up");
  tree.recorder("tick/hatch");
  const ProgramOutput result =
      tree.run("C:\\TICK\\HATCH $(touch pwned) `touch pwned2` a;touch pwned3 & touch pwned4 &&", "up");
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(tree.read("ARGS.TXT"), "$(touch\npwned)\n`touch\npwned2`\na;touch\npwned3\n&\ntouch\npwned4\n&&\n");
  // Had any part of the line reached a shell, touch would have left a file with "pwned" in its
  // name somewhere in the tree.
  for (const auto& entry : std::filesystem::recursive_directory_iterator(tree.tree().root())) {
    EXPECT_EQ(entry.path().filename().string().find("pwned"), std::string::npos) << entry.path();
  }
}

// The standard signals (1 to 31) in the mask `field` ("SigIgn", "SigBlk",
// "SigCgt") of a /proc/<pid>/status; the C library keeps two of the others
// for itself.
std::uint64_t signalsIn(const std::string& status, const std::string& field) {
  const auto at = status.find(field + ":");
  // All bits set stands for a missing field, so that a status without it cannot pass for an empty
  // mask.
  if (at == std::string::npos) return ~std::uint64_t{0};
  // The field is hexadecimal, and the mask keeps its lowest 31 bits, which are signals 1 to 31.
  return std::stoull(status.substr(at + field.size() + 1), nullptr, 16) & 0x7fffffffu;
}

// Signal n is bit n - 1 of the mask: signal 1 gives 0x1 and signal 9 gives 0x100.
std::uint64_t bitOf(int signal) { return std::uint64_t{1} << (signal - 1); }

// A program starts as it would from a shell: no signal blocked, none caught,
// and only those ignored that quild-command was started with ignored, though
// quild-command itself catches and ignores others.
TEST(CommandProgramTest, AProgramGetsTheSignalsAsTheInterpreterWasGivenThem) {
  CommandTree tree;
  tree.mkdir("bin");
  std::filesystem::create_symlink("/bin/cat", tree.tree().path("bin/cat"));
  // Ignored signals are inherited through fork and exec, so whatever this test process ignores
  // shows up in the program as well and has to be part of the expected mask.
  const std::uint64_t ignoredHere = signalsIn(readFile("/proc/self/status"), "SigIgn");
  for (const bool ignoring : {false, true}) {
    SCOPED_TRACE(ignoring ? "started with SIGHUP and SIGUSR1 ignored" : "started with nothing ignored but ours");
    const std::string traps = ignoring ? "trap '' HUP USR1; " : "";
    // The shell sets the traps and then execs quild-command, which is its $0, so the ignored
    // signals pass straight to the interpreter. cat reads /proc/self/status and thus prints its
    // own masks, not those of the interpreter.
    const ProgramOutput result =
        runProgram("/bin/sh", {"-c", traps + "exec \"$0\" /C 'C:\\BIN\\CAT /proc/self/status'", QUILD_COMMAND_BINARY},
                   tree.tree().root(), driveEnvironment(tree.tree().root()));
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(signalsIn(result.out, "SigIgn"), ignoredHere | (ignoring ? bitOf(SIGHUP) | bitOf(SIGUSR1) : 0));
    EXPECT_EQ(signalsIn(result.out, "SigBlk"), 0u);
    EXPECT_EQ(signalsIn(result.out, "SigCgt"), 0u);
  }
}

}  // namespace
}  // namespace quild::test
