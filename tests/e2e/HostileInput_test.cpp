/*
 * Runs the QUILD program in a temporary folder on junk, oversized or unusable input and checks
 * that it ends in an expected way. A test writes a control file and a listing into the tree, runs
 * the program with a script as its interpreter, then compares the output, the exit code and the
 * files left behind. The script copies the batch file to CAPTURED.BAT and executes none of it, so
 * that file shows both that a batch file was run and what it held. Tests that loop must delete it
 * between runs.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <random>

#include "support/ProgramRun.h"
#include "support/TempTree.h"

namespace quild {
namespace {

using test::TempTree;

// The generator is seeded by the caller and its sequence is fixed by the C++ standard, so a seed
// named in a failure message gives the same bytes again.
std::string junk(unsigned seed, std::size_t size) {
  std::mt19937 random(seed);
  std::string bytes(size, '\0');
  for (char& c : bytes) c = static_cast<char>(random() & 0xFF);
  return bytes;
}

// A board whose interpreter keeps a copy of the batch file it is given.
class HostileInputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The batch file arrives as the second argument. Since its commands are not carried out,
    // uploads and listings are still there after the run.
    tree.writeProgram("capture", "#!/bin/sh\ncp \"$2\" CAPTURED.BAT\n");
  }

  test::ProgramOutput quild() const {
    return test::runProgram(QUILD_BINARY, {}, tree.root(),
                            test::driveEnvironment(tree.root(), {"COMSPEC=" + tree.path("capture").string()}));
  }

  // The failure report at the end of the output, without its address.
  static std::string reportOf(const std::string& out) {
    // Starting at size - 3 steps over the line end that closes the output and finds the one before
    // the last line.
    const auto start = out.rfind("\r\n", out.size() - 3);
    // The last 12 characters are cut along with the leading line end: with 100 characters and
    // start at 30, the result is the 56 characters from 32 to 87. Output under 13 characters gives
    // an empty string.
    return start == std::string::npos || out.size() < 13 ? std::string() : out.substr(start + 2, out.size() - start - 14);
  }

  TempTree tree;
};

TEST_F(HostileInputTest, BinaryJunkAsControlFileOrListing) {
  for (unsigned seed = 1; seed <= 20; ++seed) {
    // Odd seeds test a junk control file together with a junk listing; even seeds keep the control
    // file valid, so that the junk listing is sure to be looked for in "up".
    tree.write("QUILD.CTL", seed % 2 ? junk(seed, 3000) : "UPLOAD up\r\nDOWNLOAD dl\r\n");
    // The offset of 100 keeps the listing's bytes different from those of the control file.
    tree.write("up/FILES.BBS", junk(seed + 100, 5000));
    const auto run = quild();
    // Whatever the junk made of the run, it ended one of the ways it can end.
    EXPECT_TRUE(run.exitCode == 0 || run.exitCode == 1 || run.exitCode == 3) << seed << ": " << run.exitCode;
    EXPECT_EQ(run.out.substr(0, 25), "\r\n    QUILD Verion 1.01\r\n") << seed;
    // A run may end without starting the interpreter, and then there is no batch file to examine.
    if (!tree.exists("CAPTURED.BAT")) continue;
    // Whatever the listing held, every batch line is a line of its own.
    std::string batch = tree.read("CAPTURED.BAT");
    // Must stop the test here: with fewer than two characters, size() - 2 below would wrap around
    // and substr would throw.
    ASSERT_GE(batch.size(), 2u);
    EXPECT_EQ(batch.substr(batch.size() - 2), "\r\n") << seed;
    // Once the CR LF pairs are taken out, a CR or LF that remains came from the junk and would
    // have split a batch line.
    for (auto end = batch.find("\r\n"); end != std::string::npos; end = batch.find("\r\n")) batch.erase(end, 2);
    EXPECT_EQ(batch.find_first_of("\r\n"), std::string::npos) << seed;
    std::filesystem::remove(tree.path("CAPTURED.BAT"));
  }
}

TEST_F(HostileInputTest, LongestLinesAndTooManyWords) {
  tree.write("QUILD.CTL", "UPLOAD up\r\nDOWNLOAD dl\r\n");
  std::string fiftyOne = "A.ZIP";
  // The file name and 50 times " w" make 51 words; cutting the last two characters in the table
  // below leaves 50.
  for (int i = 0; i < 50; ++i) fiftyOne += " w";
  const struct {
    std::string listing;
    // An empty report means that the run succeeds. The limits come in pairs: with the six
    // characters of "A.ZIP ", a line of 32766 passes and one of 32767 fails, and 50 words pass
    // where 51 fail.
    std::string report;
  } cases[] = {
      {"A.ZIP " + std::string(32760, 'd') + "\r\n", ""},
      {"A.ZIP " + std::string(32761, 'd') + "\r\n", "Illegal function call in line 0 of module QUILD    at address"},
      {fiftyOne.substr(0, fiftyOne.size() - 2) + "\r\n", ""},
      {fiftyOne + "\r\n", "Subscript out of range in line 0 of module PARSER   at address"},
  };
  for (const auto& c : cases) {
    tree.write("up/FILES.BBS", c.listing);
    const auto run = quild();
    EXPECT_EQ(run.exitCode, c.report.empty() ? 0 : 1);
    if (c.report.empty()) {
      EXPECT_TRUE(tree.exists("CAPTURED.BAT")) << c.listing.size();
      EXPECT_EQ(run.out.find(" in line 0 of module "), std::string::npos);
    } else {
      EXPECT_EQ(reportOf(run.out), c.report);
      EXPECT_FALSE(tree.exists("CAPTURED.BAT")) << "an incomplete batch file is never run";
      EXPECT_EQ(tree.read("up/FILES.BBS"), c.listing);
    }
    // Does nothing after a failed case, where the file does not exist.
    std::filesystem::remove(tree.path("CAPTURED.BAT"));
  }
}

TEST_F(HostileInputTest, BatchFileThatCannotBeWritten) {
  tree.write("up/FILES.BBS", "A.ZIP x\r\n");
  // An upload that no batch file gets to: its line stays, whatever the run did.
  tree.write("up/A.ZIP", "a");
  // A folder under the batch file's name makes opening it for writing fail.
  tree.mkdir("folder.bat");
  tree.write("RO.BAT", "old");
  ::chmod(tree.path("RO.BAT").c_str(), 0444);
  const struct {
    const char* batchName;
    const char* report;
  } cases[] = {
      {"folder.bat", "Path/File access error in line 0 of module QUILD    at address"},
      {"ro.bat", "Path/File access error in line 0 of module QUILD    at address"},
      {"c:\\none\\x.bat", "Path not found in line 0 of module QUILD    at address"},
      {"up\\files.bbs", "File already open in line 0 of module QUILD    at address"},
      // Written to the null device, run, and then not found for removal.
      {"nul", "File not found in line 0 of module QUILD    at address"},
  };
  for (const auto& c : cases) {
    // "ro.bat" has to reach the RO.BAT made above although the case differs, and "up\files.bbs"
    // names the listing that the run itself is reading.
    tree.write("QUILD.CTL", std::string("UPLOAD up\r\nDOWNLOAD dl\r\nHATCH-BAT ") + c.batchName + "\r\n");
    const auto run = quild();
    EXPECT_EQ(reportOf(run.out), c.report) << c.batchName;
    EXPECT_EQ(tree.read("up/FILES.BBS"), "A.ZIP x\r\n") << c.batchName;
    EXPECT_EQ(tree.read("RO.BAT"), "old");
  }
}

TEST_F(HostileInputTest, ListingInAMissingOrReadOnlyFolder) {
  // The upload folder does not exist, which counts as having no listing and not as an error.
  tree.write("QUILD.CTL", "UPLOAD c:\\nowhere\r\nDOWNLOAD dl\r\n");
  const auto missing = quild();
  EXPECT_NE(missing.out.find("No file listing found.  Nothing to do here.\r\nProgram terminating normaly.\r\n\r\n"),
            std::string::npos);
  EXPECT_FALSE(tree.exists("DOHATCH.BAT"));

  // A read-only folder and listing are read as any other; the run goes on.
  tree.write("QUILD.CTL", "UPLOAD up\r\nDOWNLOAD dl\r\n");
  tree.write("up/FILES.BBS", "A.ZIP x\r\n");
  ::chmod(tree.path("up/FILES.BBS").c_str(), 0444);
  ::chmod(tree.path("up").c_str(), 0555);
  const auto readOnly = quild();
  EXPECT_EQ(readOnly.out.find(" in line 0 of module "), std::string::npos) << readOnly.out;
  EXPECT_NE(readOnly.out.find("A.ZIP         x\r\n"), std::string::npos);
  // No HATCH-LOCATION is set, so the second line starts with the blank that would follow the
  // program's name.
  EXPECT_EQ(tree.read("CAPTURED.BAT"), "Copy UP\\A.ZIP DL\\A.ZIP > NUL\r\n /fA.ZIP /dx\r\nDEL UP\\A.ZIP\r\nDEL UP\\FILES.BBS\r\n");
}

TEST_F(HostileInputTest, ControlFileOfTooManyLines) {
  // The replacement keeps the length: 65536 characters, one CR LF followed by 65534 single CRs.
  tree.write("QUILD.CTL", std::string(32768 * 2, '\r').replace(0, 2, "\r\n"));
  EXPECT_EQ(reportOf(quild().out), "Overflow in line 0 of module QUILD    at address");
}

}  // namespace
}  // namespace quild
