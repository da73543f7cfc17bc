/*
 * Runs single command lines and small batch files on a temporary tree and compares the exact bytes
 * of standard output, and for table cases the exit status too. One-line checks go through
 * expectOutputs. Effects that must outlive a line, such as a changed variable or current
 * directory, are tested by writing a batch file to the tree and running it by name, so that one
 * interpreter sees all its lines. Each test builds its own CommandTree.
 */
#include <gtest/gtest.h>

#include <string>

#include "command/CommandRun.h"

namespace quild::test {
namespace {

struct LineCase {
  std::string line;
  std::string expected;
  int status = 0;  // 1: the command failed
};

// The cases run in order on one tree, each by its own call of run, so a file that one line makes
// is there for the next. The trace names the failing line, since both checks sit in a shared loop.
void expectOutputs(const CommandTree& tree, const std::vector<LineCase>& cases, std::string_view folder = "") {
  for (const auto& c : cases) {
    SCOPED_TRACE("line: " + c.line);
    const ProgramOutput result = tree.run(c.line, folder);
    EXPECT_EQ(result.out, c.expected);
    EXPECT_EQ(result.exitCode, c.status);
  }
}

// The blanks between the command word and its text are dropped, but inner and trailing ones are
// kept. With nothing but blanks after it, ECHO tells its state, while "ECHO." prints an empty line
// and "echo.off" prints the word instead of switching echo off.
TEST(CommandInternalTest, EchoPrintsItsTextWithDosLineEnds) {
  CommandTree tree;
  expectOutputs(tree, {
                          {"ECHO hello world", "hello world\r\n"},
                          {"echo   leading blanks go, inner  and trailing stay ", "leading blanks go, inner  and trailing stay \r\n"},
                          {"ECHO", "ECHO is on\r\n"},
                          {"ECHO   ", "ECHO is on\r\n"},
                          {"ECHO.", "\r\n"},
                          {"echo.off", "off\r\n"},
                          {"ECHO off", ""},
                          {"ECHO 50% & $(id) `id` a;b", "50% & $(id) `id` a;b\r\n"},
                          {"   ECHO indented", "indented\r\n"},
                          {"@ECHO hidden", "hidden\r\n"},
                      });
}

TEST(CommandInternalTest, QuietCommandsPrintNothing) {
  CommandTree tree;
  expectOutputs(tree, {
                          {"REM Copy C:\\UP\\A C:\\DL\\A", ""},
                          {"rem", ""},
                          {"CLS", ""},  // output is not a terminal
                          {"EXIT", ""},
                          {":LABEL", ""},
                          {"", ""},
                      });
}

// These messages are expected on standard output, not as error output, and each goes with status
// 1. ECHOX shows that a command name must match as a whole word: it is not taken as ECHO with the
// text X.
TEST(CommandInternalTest, RequiredParametersAndUnknownCommandsAreTold) {
  CommandTree tree;
  expectOutputs(tree, {
                          {"COPY", "Required parameter missing\r\n", 1},
                          {"DEL", "Required parameter missing\r\n", 1},
                          {"TYPE", "Required parameter missing\r\n", 1},
                          {"COPY A B C", "Too many parameters\r\n", 1},
                          {"SET NOEQUALS", "Syntax error\r\n", 1},
                          {"ECHO x >", "Syntax error\r\n", 1},
                          {"FROBNICATE now", "Bad command or file name\r\n", 1},
                          {"ECHOX", "Bad command or file name\r\n", 1},
                      });
}

TEST(CommandInternalTest, TypeWritesTheBytesUpToTheEndMark) {
  CommandTree tree;
  // The literal is split after \x1a because a hex escape takes in every hex digit that follows,
  // and the "a" of "after" is one. The lone \n in the middle must come out as it is, without a \r
  // added.
  tree.write("NOTES/READ.ME", "line one\r\nline two\nno end\x1a" "after the mark");
  expectOutputs(tree, {
                          {"TYPE C:\\NOTES\\READ.ME", "line one\r\nline two\nno end"},
                          {"type read.me", "line one\r\nline two\nno end"},
                          {"TYPE C:\\NOTES\\GONE.TXT", "File not found - C:\\NOTES\\GONE.TXT\r\n", 1},
                      },
                "NOTES");
}

TEST(CommandInternalTest, SetListsChangesAndRemovesVariables) {
  CommandTree tree;
  const std::string listing = "PATH=/usr/bin:/bin\r\nQUILD_DRIVE_C=" + tree.root() + "\r\n";
  expectOutputs(tree, {
                          {"SET", listing},
                          {"SET  ", listing},
                      });
  // The name is set in lower case and read back in upper case, then the other way round. An empty
  // value removes the variable, so %AREA% becomes nothing and the closing SET lists only PATH,
  // with its new value, and the drive.
  tree.write("SHOW.BAT",
             "@set area=NEWFILES\r\n@ECHO [%AREA%]\r\n@SET AREA=FILES two\r\n@ECHO [%area%]\r\n"
             "@SET AREA=\r\n@ECHO [%AREA%]\r\n@SET PATH=C:\\TICK\r\n@SET\r\n");
  EXPECT_EQ(tree.run("SHOW.BAT").out,
            "[NEWFILES]\r\n[FILES two]\r\n[]\r\nPATH=C:\\TICK\r\nQUILD_DRIVE_C=" + tree.root() + "\r\n");
}

TEST(CommandInternalTest, CdShowsAndChangesTheCurrentDirectory) {
  CommandTree tree;
  tree.mkdir("up");
  tree.mkdir("dl");
  tree.write("up/FILE.TXT", "x");
  expectOutputs(tree, {
                          {"CD", "C:\\UP\r\n"},
                          {"chdir c:", "C:\\UP\r\n"},
                          {"CD C:\\NOWHERE", "Invalid directory\r\n", 1},
                          {"CD FILE.TXT", "Invalid directory\r\n", 1},
                          {"CD Q:\\", "Invalid drive\r\n", 1},
                      },
                "up");
  // Later commands run in the new directory, and so do started programs.
  tree.script("dl/where", "pwd\n");
  // COPY has no target here, so the file lands in the current directory, which the line before has
  // moved to C:\DL. WHERE is then found in that directory and its pwd prints the host path, ending
  // in a plain \n because a program's output is passed on unchanged.
  tree.write("up/MOVE.BAT", "@CD ..\\DL\r\n@CD\r\n@COPY C:\\UP\\FILE.TXT\r\n@WHERE\r\n");
  EXPECT_EQ(tree.run("MOVE.BAT", "up").out, "C:\\DL\r\n        1 file(s) copied\r\n" + tree.root() + "/dl\n");
  EXPECT_EQ(tree.read("dl/FILE.TXT"), "x");
}

TEST(CommandInternalTest, PauseWaitsForAKeyFromStandardInput) {
  CommandTree tree;
  // Standard input is empty here, so the key wait ends at once.
  expectOutputs(tree, {{"PAUSE", "Press any key to continue . . .\r\n"}});
}

TEST(CommandInternalTest, CommandsAreFoundInAnyLetterCase) {
  CommandTree tree;
  tree.write("A.TXT", "a");
  // The order matters: the second line makes the B.TXT that the third one prints, and the last one
  // removes the source.
  expectOutputs(tree, {
                          {"eChO mixed", "mixed\r\n"},
                          {"copy a.txt B.TXT", "        1 file(s) copied\r\n"},
                          {"Type b.txt", "a"},
                          {"erase A.TXT", ""},
                      });
  EXPECT_FALSE(tree.exists("A.TXT"));
}

}  // namespace
}  // namespace quild::test
