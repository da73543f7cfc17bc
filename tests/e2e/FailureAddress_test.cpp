// Each failure names the statement it arose in: its module and the address
// of that statement, the same in every run.

#include <gtest/gtest.h>

#include <string>

#include "support/ProgramRun.h"
#include "support/TempTree.h"

namespace quild {
namespace {

using test::TempTree;

// The last line of the output, without its line end.
std::string lastLine(const std::string& out) {
  if (out.size() < 2) return {};
  // The search starts three bytes before the end, so it passes over the closing CR LF, which
  // starts two before it. For "a\r\nbc\r\n", 7 bytes long, it starts at 4 and finds the CR LF at
  // 1. The result is then the 7 - 1 - 4 = 2 bytes from 3 on, "bc", the 4 standing for both line
  // ends.
  const auto start = out.rfind("\r\n", out.size() - 3);
  return start == std::string::npos ? out : out.substr(start + 2, out.size() - start - 4);
}

// Each case spoils one thing in a small board, runs the built program on it and compares the last
// line of its output with the full report.
TEST(FailureAddress, EachFailureNamesItsStatement) {
  const std::string board = "UPLOAD up\r\nDOWNLOAD dl\r\n";
  std::string fiftyOneWords = "A.ZIP";
  // The file name counts as the first word, so fifty more make 51.
  for (int i = 0; i < 50; ++i) fiftyOneWords += " w";
  const struct {
    const char* what;
    std::string control;  // empty: QUILD.CTL is a folder
    std::string listing;  // empty: FILES.BBS is a folder
    // The whole environment entry, name included; when empty, the script "run" stands for the
    // interpreter.
    std::string comspec;
    // Compared in full, blanks too: the module name is padded to eight columns and a space
    // follows, so QUILD has four blanks after it and PARSER three.
    std::string report;
  } cases[] = {
      {"control file that is a folder", "", "A.ZIP x\r\n", "",
       "Path/File access error in line 0 of module QUILD    at address 1F3C:0213"},
      {"number too large", board + "DESCRIPTION-LENGTH 99999\r\n", "A.ZIP x\r\n", "",
       "Overflow in line 0 of module QUILD    at address 1F3C:0286"},
      {"control file of too many lines", std::string(32768 * 2, '\r').replace(0, 2, "\r\n"), "A.ZIP x\r\n", "",
       "Overflow in line 0 of module QUILD    at address 1F3C:0241"},
      {"listing that is a folder", board, "", "", "Path/File access error in line 0 of module QUILD    at address 1F3C:0075"},
      {"batch file in a missing folder", board + "HATCH-BAT c:\\none\\x.bat\r\n", "A.ZIP x\r\n", "",
       "Path not found in line 0 of module QUILD    at address 1F3C:0144"},
      {"batch file that is the listing", board + "HATCH-BAT up\\files.bbs\r\n", "A.ZIP x\r\n", "",
       "File already open in line 0 of module QUILD    at address 1F3C:008C"},
      {"listing line too long", board, "A.ZIP " + std::string(32761, 'd') + "\r\n", "",
       "Illegal function call in line 0 of module QUILD    at address 1F3C:00BA"},
      {"too many words", board, fiftyOneWords + "\r\n", "",
       "Subscript out of range in line 0 of module PARSER   at address 2D4A:003E"},
      {"negative description length", board + "DESCRIPTION-LENGTH -1\r\n", "A.ZIP x\r\n", "",
       "Illegal function call in line 0 of module QUILD    at address 1F3C:03F6"},
      {"no interpreter", board, "A.ZIP x\r\n", "COMSPEC=C:\\NONE.EXE",
       "Illegal function call in line 0 of module QUILD    at address 1F3C:00FF"},
      {"batch file that is the null device", board + "HATCH-BAT nul\r\n", "A.ZIP x\r\n", "",
       "File not found in line 0 of module QUILD    at address 1F3C:0116"},
  };
  for (const auto& c : cases) {
    TempTree tree;
    // An interpreter that succeeds at once and carries out no command of the batch file it is
    // given.
    tree.writeProgram("run", "#!/bin/sh\nexit 0\n");
    if (c.control.empty()) {
      // A folder under this name makes the name exist while it cannot be read as a file.
      tree.mkdir("QUILD.CTL");
    } else {
      tree.write("QUILD.CTL", c.control);
    }
    if (c.listing.empty()) {
      tree.mkdir("up/FILES.BBS");
    } else {
      tree.write("up/FILES.BBS", c.listing);
    }
    tree.mkdir("dl");
    const std::string comspec = c.comspec.empty() ? "COMSPEC=" + tree.path("run").string() : c.comspec;
    const auto run = test::runProgram(QUILD_BINARY, {}, tree.root(), test::driveEnvironment(tree.root(), {comspec}));
    EXPECT_EQ(lastLine(run.out), c.report) << c.what;
    EXPECT_EQ(run.exitCode, 1) << c.what;
  }
}

}  // namespace
}  // namespace quild
