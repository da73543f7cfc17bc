/*
 * Checks where output and input go when a line carries <, > or >>, for internal commands and
 * started programs alike. Tests run a line or a batch file, then compare both what still reached
 * standard output and what the target file holds.
 */
#include <gtest/gtest.h>

#include <string>

#include "command/CommandRun.h"

namespace quild::test {
namespace {

TEST(CommandRedirectionTest, OutputReplacesOrAppendsWithOrWithoutBlanks) {
  CommandTree tree;
  tree.write("LOG.TXT", "old contents\r\n");
  // Only the redirection itself is cut from the line, so the blank before > stays in the text
  // ("first " and "second "). It may also stand before the text or before the command.
  tree.write("RUN.BAT",
             "@ECHO first > LOG.TXT\r\n"
             "@ECHO second >>log.txt\r\n"
             "@ECHO>>C:\\LOG.TXT third\r\n"
             "@>> LOG.TXT ECHO fourth\r\n");
  const ProgramOutput result = tree.run("RUN.BAT");
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(tree.read("LOG.TXT"), "first \r\nsecond \r\nthird\r\nfourth\r\n");
}

TEST(CommandRedirectionTest, OutputToANewFileKeepsItsNameAsWritten) {
  CommandTree tree;
  tree.mkdir("tick");
  EXPECT_EQ(tree.run("ECHO made>C:\\TICK\\Hatch.Log").out, "");
  EXPECT_EQ(tree.read("tick/Hatch.Log"), "made\r\n");
}

TEST(CommandRedirectionTest, NulDiscardsAndIsNoFile) {
  CommandTree tree;
  tree.write("A.TXT", "a");
  EXPECT_EQ(tree.run("ECHO gone > NUL").out, "");
  EXPECT_EQ(tree.run("COPY A.TXT B.TXT > nul").out, "");
  EXPECT_EQ(tree.read("B.TXT"), "a");
  EXPECT_FALSE(tree.exists("NUL"));
  EXPECT_FALSE(tree.exists("nul"));
}

TEST(CommandRedirectionTest, StartedProgramsWriteToTheRedirectedOutput) {
  CommandTree tree;
  tree.script("tick/hatch", "echo \"hatched $1\"\n");
  // The first >> makes the log and the second adds to it. The redirection lasts for its own line
  // only, so the closing ECHO prints as usual.
  tree.write("RUN.BAT",
             "@C:\\TICK\\HATCH /fONE.ZIP >> C:\\TICK\\HATCH.LOG\r\n"
             "@C:\\TICK\\HATCH /fTWO.ZIP >> C:\\TICK\\HATCH.LOG\r\n"
             "@ECHO after\r\n");
  EXPECT_EQ(tree.run("RUN.BAT").out, "after\r\n");
  EXPECT_EQ(tree.read("tick/HATCH.LOG"), "hatched /fONE.ZIP\nhatched /fTWO.ZIP\n");
}

TEST(CommandRedirectionTest, InputComesFromTheNamedFile) {
  CommandTree tree;
  tree.script("bin/upcase", "tr a-z A-Z\n");
  tree.write("IN.TXT", "shout\n");
  EXPECT_EQ(tree.run("C:\\BIN\\UPCASE < IN.TXT").out, "SHOUT\n");
  EXPECT_EQ(tree.run("C:\\BIN\\UPCASE <MISSING.TXT").out, "File not found\r\n");
}

TEST(CommandRedirectionTest, AFileThatCannotBeMadeStopsTheLine) {
  CommandTree tree;
  tree.write("LOCKED.LOG", "kept");
  tree.setMode("LOCKED.LOG", std::filesystem::perms::owner_read);
  // A line whose output cannot be opened does not run its command, but the batch file goes on with
  // the next line.
  tree.write("RUN.BAT", "@ECHO lost > C:\\NODIR\\OUT.TXT\r\n@ECHO lost >> LOCKED.LOG\r\n@ECHO next\r\n");
  EXPECT_EQ(tree.run("RUN.BAT").out, "File creation error\r\nAccess denied\r\nnext\r\n");
  EXPECT_EQ(tree.read("LOCKED.LOG"), "kept");
  EXPECT_FALSE(tree.exists("NODIR"));
}

}  // namespace
}  // namespace quild::test
