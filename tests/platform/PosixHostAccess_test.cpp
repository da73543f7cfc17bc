// What the checks before a run ask of the host: whether a drive is mapped,
// which file a program's name starts, and whether that is quild-hatch.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/PosixHost.h"
#include "platform/ProgramFiles.h"
#include "support/TempTree.h"

namespace quild::platform {
namespace {

namespace fs = std::filesystem;

// tree stands before host because members are built in that order and host's environment is made
// from tree's root.
class PosixHostAccessTest : public ::testing::Test {
 protected:
  test::TempTree tree;
  PosixHost host{{"QUILD_DRIVE_C=" + tree.root().string()}};
};

// A relative folder leaves its drive unmapped without harming the next variable, and the
// variable's name must be in capitals. The drive letter asked for may be in either case, hence 'C'
// and 'd'.
TEST(PosixHostDrives, ADriveIsMappedOnlyByAVariableThatNamesAFolder) {
  const test::TempTree tree;
  const std::string folder = tree.root().string();
  const struct {
    std::vector<std::string> environment;
    bool c;
    bool d;
  } cases[] = {
      {{}, false, false},
      {{"QUILD_DRIVE_C=" + folder}, true, false},
      {{"QUILD_DRIVE_C=relative/folder", "QUILD_DRIVE_D=" + folder}, false, true},
      {{"quild_drive_c=" + folder}, false, false},
  };
  for (const auto& c : cases) {
    PosixHost host(c.environment);
    EXPECT_EQ(host.disk.driveMapped('C'), c.c) << testing::PrintToString(c.environment);
    EXPECT_EQ(host.disk.driveMapped('d'), c.d) << testing::PrintToString(c.environment);
  }
}

// The Hatch program is found as the batch file's interpreter finds it.
TEST_F(PosixHostAccessTest, AProgramIsFoundByItsExtensionsInItsFolderOrOnThePath) {
  // HATCH.EXE and HATCH side by side show that extensions are tried before the bare name. A dot at
  // the end, as in HATCH., turns that search off, and then not even the bare HATCH is found.
  tree.writeProgram("TICK/HATCH.EXE", "#!/bin/sh\n");
  tree.writeProgram("TICK/HATCH", "#!/bin/sh\n");
  tree.writeProgram("TICK/TOOL.BAT", "@ECHO OFF\r\n");
  tree.mkdir("TICK/ONLY.COM");  // a folder is no program
  tree.writeProgram("TICK/ONLY", "#!/bin/sh\n");
  tree.writeProgram("BIN/RUNME", "#!/bin/sh\n");
  tree.writeProgram("HOST/tool", "#!/bin/sh\n");
  fs::create_symlink(tree.path("TICK/HATCH"), tree.path("TICK/LINK"));
  const std::string root = tree.root().string();
  const struct {
    const char* word;
    std::vector<std::string> environment;
    std::string found;  // empty: none
    bool batch;
  } cases[] = {
      {"C:\\TICK\\HATCH", {}, "TICK/HATCH.EXE", false},
      {"C:\\TICK\\HATCH.", {}, "", false},
      {"C:\\TICK\\HATCH.EXE", {}, "TICK/HATCH.EXE", false},
      {"c:\\tick\\tool", {}, "TICK/TOOL.BAT", true},
      {"C:\\TICK\\ONLY", {}, "TICK/ONLY", false},
      {"C:\\TICK\\LINK", {}, "TICK/LINK", false},
      {"C:\\TICK\\NONE", {}, "", false},
      {"RUNME", {}, "", false},
      {"RUNME", {"Path=C:\\NOWHERE;C:\\BIN"}, "BIN/RUNME", false},
      {"TOOL", {"PATH=" + root + "/NOWHERE:" + root + "/HOST"}, "HOST/tool", false},
      {"C:\\BIN\\TOOL", {"PATH=" + root + "/HOST"}, "", false},
  };
  // A word with a folder is looked for there alone, so C:\BIN\TOOL fails although PATH leads to a
  // tool. A bare word needs PATH, whose name may be in any case and whose value may be a DOS list
  // with ";" or a host list with ":". A link is reported by its own path, not its target's.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.word);
    const auto program = findProgramFile(c.word, c.environment, host.disk);
    if (c.found.empty()) {
      // The message is built only when the check fails, which is when program holds a value, so
      // reading hostPath here is defined.
      EXPECT_FALSE(program.has_value()) << program->hostPath;
      continue;
    }
    ASSERT_TRUE(program.has_value());
    EXPECT_EQ(program->hostPath, tree.path(c.found).string());
    EXPECT_EQ(program->batch, c.batch);
  }
}

// What counts is the name of the file at the end of the links, not its bytes: STANDIN leads to a
// shell script called quild-hatch and is accepted, while COPY has the program's bytes under
// another name and is not. A missing file is simply not it.
TEST_F(PosixHostAccessTest, QuildHatchIsKnownByTheFileItsLinksLeadTo) {
  tree.mkdir("TICK");
  fs::create_symlink(QUILD_HATCH_BINARY, tree.path("TICK/HATCH"));
  fs::create_symlink(tree.path("TICK/HATCH"), tree.path("TICK/AGAIN"));
  fs::copy_file(QUILD_HATCH_BINARY, tree.path("TICK/COPY"));
  tree.writeProgram("OTHER/quild-hatch", "#!/bin/sh\n");
  fs::create_symlink(tree.path("OTHER/quild-hatch"), tree.path("TICK/STANDIN"));
  tree.writeProgram("TICK/SCRIPT", "#!/bin/sh\n");
  const struct {
    const char* file;
    bool hatch;
  } cases[] = {
      {"TICK/HATCH", true}, {"TICK/AGAIN", true},   {"TICK/STANDIN", true},
      {"TICK/COPY", false}, {"TICK/SCRIPT", false}, {"TICK/NONE", false},
  };
  for (const auto& c : cases) EXPECT_EQ(host.programs.isQuildHatch(tree.path(c.file).string()), c.hatch) << c.file;
}

}  // namespace
}  // namespace quild::platform
