/*
 * Writes batch files into a temporary tree, runs them through the command interpreter and compares
 * the exact output, the files left behind and, where it matters, the exit status. The cases cover
 * echoing, the replacement of parameters and variables, line ends and labels, and what ends a
 * batch. The last one runs a whole upload batch, with a recording script in place of the program
 * it calls.
 */
#include <gtest/gtest.h>

#include <string>

#include "command/CommandRun.h"

namespace quild::test {
namespace {

// The setting in force when a line is read decides whether it is shown: ECHO OFF still appears,
// ECHO ON does not, and @ hides just its own line.
TEST(CommandBatchTest, EchoShowsEachLineAfterAnEmptyLineAndThePrompt) {
  CommandTree tree;
  tree.write("up/RUN.BAT",
             "ECHO shown\r\n"
             "@ECHO hidden\r\n"
             "ECHO\r\n"
             "ECHO OFF\r\n"
             "ECHO quiet\r\n"
             "ECHO\r\n"
             "ECHO ON\r\n"
             "REM back on\r\n");
  EXPECT_EQ(tree.run("RUN.BAT", "up").out,
            "\r\nC:\\UP>ECHO shown\r\nshown\r\n"
            "hidden\r\n"
            "\r\nC:\\UP>ECHO\r\nECHO is on\r\n"
            "\r\nC:\\UP>ECHO OFF\r\n"
            "quiet\r\n"
            "ECHO is off\r\n"
            "\r\nC:\\UP>REM back on\r\n");
}

// %0 is the name as typed, and two spaces between words make no empty parameter. %% is taken
// first, from the left: %%1 gives %1, while %%%1 gives a per cent sign and then the parameter,
// %one or a bare %.
TEST(CommandBatchTest, ParametersAndPerCentSigns) {
  CommandTree tree;
  tree.write("up/PARAMS.BAT", "@ECHO %0 [%1] [%2] [%3] 100%% %%1 %%%1\r\n");
  EXPECT_EQ(tree.run("PARAMS one  two", "up").out, "PARAMS [one] [two] [] 100% %1 %one\r\n");
  EXPECT_EQ(tree.run("C:\\UP\\PARAMS.BAT", "").out, "C:\\UP\\PARAMS.BAT [] [] [] 100% %1 %\r\n");
}

// The redirection's target comes from a variable too, so the second line lands in OUT.TXT and not
// in the output. Names match in either case, an unset one becomes empty, and a lone per cent sign
// is dropped.
TEST(CommandBatchTest, VariablesAreReplacedBeforeTheLineIsSplit) {
  CommandTree tree;
  tree.write("RUN.BAT",
             "@SET TARGET=OUT.TXT\r\n"
             "@ECHO %1 [%UNSET%] %target%>%TARGET%\r\n"
             "@ECHO 50% off\r\n");
  EXPECT_EQ(tree.run("RUN.BAT word").out, "50 off\r\n");
  EXPECT_EQ(tree.read("OUT.TXT"), "word [] OUT.TXT\r\n");
}

TEST(CommandBatchTest, LineEndsLabelsAndTheEndMark) {
  CommandTree tree;
  // The literal is split after \x1a because the E and C of ECHO are hex digits and would be read
  // as part of the escape.
  tree.write("RUN.BAT",
             "@ECHO OFF\n"
             ":START\r\n"
             "   :INDENTED LABEL\r\n"
             "\r\n"
             "   \r\n"
             "ECHO lf only\n"
             "ECHO crlf\r\n"
             "ECHO last\x1a"
             "ECHO after the mark\r\n");
  EXPECT_EQ(tree.run("RUN.BAT").out, "lf only\r\ncrlf\r\nlast\r\n");
  tree.write("NOEND.BAT", "@ECHO no line end");
  EXPECT_EQ(tree.run("NOEND").out, "no line end\r\n");
}

TEST(CommandBatchTest, AFailingLineDoesNotStopTheBatchButExitDoes) {
  CommandTree tree;
  tree.write("RUN.BAT", "@NOSUCH /x\r\n@TYPE GONE.TXT\r\n@ECHO still here\r\n@EXIT\r\n@ECHO never\r\n");
  const ProgramOutput result = tree.run("RUN.BAT");
  EXPECT_EQ(result.out, "Bad command or file name\r\nFile not found - GONE.TXT\r\nstill here\r\n");
  // The ECHO that succeeds after the two failures does not reset the status.
  EXPECT_EQ(result.exitCode, 1) << "a failed command shows in the exit status";
}

// As on DOS, without CALL a batch file started from another takes its place.
TEST(CommandBatchTest, ABatchFileStartedFromABatchFileReplacesIt) {
  // The second batch has no @, yet its line is not shown: ECHO OFF carries over from the first.
  CommandTree tree;
  tree.write("FIRST.BAT", "@ECHO OFF\r\nECHO first\r\nSECOND x y\r\nECHO not reached\r\n");
  tree.write("SECOND.BAT", "ECHO second %0 %1 %2\r\n");
  EXPECT_EQ(tree.run("FIRST").out, "first\r\nsecond SECOND x y\r\n");
}

// The batch file as QUILD writes it, run the way QUILD starts the interpreter.
TEST(CommandBatchTest, RunsQuildsBatchFile) {
  CommandTree tree;
  // The length is given because the bytes hold a NUL, where a plain literal would end after 11 of
  // the 18.
  const std::string upload = std::string("PK\x03\x04 zip\r\n\x1a\0 bytes", 18);
  tree.write("up/GAME.ZIP", upload);
  tree.write("up/FILES.BBS", "GAME.ZIP  A fine   game\r\n");
  tree.mkdir("dl");
  tree.recorder("tick/hatch");
  tree.write("up/DOHATCH.BAT",
             "@ECHO OFF\r\n"
             "Copy C:\\UP\\GAME.ZIP C:\\DL\\GAME.ZIP > NUL\r\n"
             "C:\\TICK\\HATCH /cTICK.CFG /aNEWFILES /fGAME.ZIP /dA fine game >> C:\\TICK\\HATCH.LOG\r\n"
             "DEL C:\\UP\\GAME.ZIP\r\n"
             "DEL C:\\UP\\FILES.BBS\r\n");
  const ProgramOutput result = tree.run("DOHATCH.BAT", "up");
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(tree.read("dl/GAME.ZIP"), upload);
  // One argument a line: the unquoted description is split at its spaces into three.
  EXPECT_EQ(tree.read("ARGS.TXT"), "/cTICK.CFG\n/aNEWFILES\n/fGAME.ZIP\n/dA\nfine\ngame\n");
  EXPECT_TRUE(tree.exists("tick/HATCH.LOG"));
  EXPECT_FALSE(tree.exists("up/GAME.ZIP"));
  EXPECT_FALSE(tree.exists("up/FILES.BBS"));
  EXPECT_TRUE(tree.exists("up/DOHATCH.BAT"));
}

}  // namespace
}  // namespace quild::test
