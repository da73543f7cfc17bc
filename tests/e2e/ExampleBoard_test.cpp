#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "fileecho/Crc32.h"
#include "fileecho/HexDigits.h"
#include "support/HatchLog.h"
#include "support/ProgramRun.h"
#include "support/Summary.h"
#include "support/TempTree.h"

namespace quild {
namespace {

namespace fs = std::filesystem;

const fs::path kExample = fs::path(QUILD_SOURCE_DIR) / "examples/bbs";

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

// The example board as `make demo` runs it: quild-hatch as its Hatch, the
// outbound C:\OUTB inside it, the configuration as it is installed (mode
// 600). Each upload is queued for both links, each time with a TIC that
// describes it, and the download folder's listing names it.
TEST(ExampleBoardTest, EveryUploadIsQueuedForEachLinkWithATicThatMatchesIt) {
  test::TempTree tree;
  fs::copy(kExample, tree.root(), fs::copy_options::recursive);
  fs::permissions(tree.path("TICK/HATCH.CFG"), fs::perms(0600));
  fs::create_symlink(QUILD_HATCH_BINARY, tree.path("TICK/HATCH"));
  const auto run = test::runProgram(QUILD_BINARY, {}, tree.root(), test::driveEnvironment(tree.root()));
  ASSERT_EQ(run.exitCode, 0);
  EXPECT_EQ(test::withoutSummary(run.err), "");
  EXPECT_EQ(test::summaryOf(run.err), "4 entries, 4 done, 0 kept");
  const std::vector<std::string> uploads{"GAME.ZIP", "UTILS.ARJ", "NODELIST.Z42", "README.TXT"};
  std::string log;
  for (const auto& name : uploads) log += name + " hatched into NEWFILES for 2:250/2 1:104/36\n";
  EXPECT_EQ(test::undated(tree.read("TICK/HATCH.LOG")), log);
  // The descriptions as QUILD hands them on: cut at DESCRIPTION-LENGTH 45,
  // "<" and ">" blanks in its batch file.
  EXPECT_EQ(tree.read("DL/FILES.BBS"),
            "GAME.ZIP      A fine game of skill and patience\r\n"
            "UTILS.ARJ     Disk utilities: 100% assembler, tiny and fa\r\n"
            "NODELIST.Z42  Nodelist for day 042 of the year, zone 2 segm\r\n"
            "README.TXT    No description given\r\n");

  for (const char* flow : {"OUTB/00fa0002.flo", "OUTB.001/00680024.hlo"}) {
    SCOPED_TRACE(flow);
    const auto lines = linesOf(tree.read(flow));
    ASSERT_EQ(lines.size(), 2 * uploads.size());
    for (std::size_t i = 0; i < uploads.size(); ++i) {
      const std::string data = tree.read("DL/" + uploads[i]);
      std::string spool = "^";
      spool += tree.path("OUTB/quild-spool").string() + "/";
      ASSERT_TRUE(lines[2 * i].starts_with(spool) && lines[2 * i].ends_with("/" + uploads[i])) << lines[2 * i];
      EXPECT_EQ(test::readFile(lines[2 * i].substr(1)), data) << "a private link or copy of the download";
      ASSERT_EQ(lines[2 * i + 1].front(), '^');
      const auto tic = linesOf(test::readFile(lines[2 * i + 1].substr(1)));
      const auto has = [&](const std::string& line) { return std::find(tic.begin(), tic.end(), line) != tic.end(); };
      EXPECT_TRUE(has("Area NEWFILES"));
      EXPECT_TRUE(has("File " + uploads[i]));
      EXPECT_TRUE(has("Size " + std::to_string(data.size())));
      EXPECT_TRUE(has("Crc " + fileecho::upperHex(fileecho::crc32(data), 8)));
      EXPECT_EQ(has("Pw SECRET"), std::string(flow) == "OUTB/00fa0002.flo");
    }
  }
}

// Every file of the board with its bytes.
std::map<std::string, std::string> filesOf(const fs::path& root) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    if (entry.is_regular_file()) files[fs::relative(entry.path(), root).string()] = test::readFile(entry.path());
  }
  return files;
}

// What a sysop tries first on the example board: the help, the version, and
// a dry run, which leaves the board as it was but for the batch file.
TEST(ExampleBoardTest, HelpVersionAndADryRunChangeNothing) {
  test::TempTree tree;
  fs::copy(kExample, tree.root(), fs::copy_options::recursive);
  fs::create_symlink(QUILD_HATCH_BINARY, tree.path("TICK/HATCH"));
  const auto before = filesOf(tree.root());
  const auto environment = test::driveEnvironment(tree.root());
  EXPECT_EQ(test::runProgram(QUILD_BINARY, {"--help"}, tree.root(), environment).exitCode, 0);
  EXPECT_EQ(test::runProgram(QUILD_BINARY, {"--version"}, tree.root(), environment).out, "quild " QUILD_VERSION "\n");
  EXPECT_EQ(filesOf(tree.root()), before);
  const auto dry = test::runProgram(QUILD_BINARY, {"--dry-run"}, tree.root(), environment);
  EXPECT_EQ(dry.exitCode, 0);
  EXPECT_NE(dry.out.find("DOHATCH.BAT written and not run (--dry-run).\r\n"), std::string::npos) << dry.out;
  auto after = filesOf(tree.root());
  EXPECT_NE(after["DOHATCH.BAT"].find("Copy C:\\UP\\GAME.ZIP C:\\DL\\GAME.ZIP > NUL\r\n"), std::string::npos);
  after.erase("DOHATCH.BAT");
  EXPECT_EQ(after, before);
}

}  // namespace
}  // namespace quild
