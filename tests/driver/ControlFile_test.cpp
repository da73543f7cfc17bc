/*
 * Checks how readControlFile turns the bytes of a control file into settings, screen output and
 * failure numbers. readFrom writes the bytes into a tree of its own, runs the reader in process
 * and packs the outcome into a Read, whose parts the tests compare with expected values. No state
 * passes from one case to the next, since each call has its own tree, run and settings.
 */
#include "driver/ControlFile.h"

#include <gtest/gtest.h>

#include "runtime/Termination.h"
#include "support/InProcessRun.h"
#include "support/TempTree.h"

namespace quild {
namespace {

using test::failureOf;

struct Read {
  Settings settings;
  std::string output;
  bool ended = false;  // the run ended normally inside the reader
  int failure = 0;
};

// A NormalEnd from the reader is caught and noted in ended, while a failure number comes back
// through failureOf, so a caller can tell the two ways of stopping apart. Settings filled in
// before the stop stay in the result.
Read readFrom(const std::string& control, std::vector<std::string> arguments = {},
              const char* fileName = "QUILD.CTL") {
  test::TempTree tree;
  tree.write(fileName, control);
  test::InProcessRun run(tree.root(), tree.root(), std::move(arguments));
  WordTable words;
  Read read;
  try {
    read.failure = failureOf([&] { readControlFile(run.context(), words, read.settings); });
  } catch (const NormalEnd&) {
    read.ended = true;
  }
  // With no file open the next free number is 1. The check covers a normal end too, because
  // failure is then still 0, but not a run that failed.
  if (read.failure == 0) {
    EXPECT_EQ(run.context().files.nextFileNumber(), Int16(1)) << "the control file is left open";
  }
  read.output = run.output();
  return read;
}

const std::string kWarnings =
    "Upload file listing not defined with UPLOAD Statement\r\n"
    "Download file listing not defined with DOWNLOAD Statement\r\n";

TEST(ControlFile, EmptyFileKeepsStartingValuesAndWarnsTwice) {
  const Read read = readFrom("");
  EXPECT_EQ(read.output, kWarnings);
  EXPECT_EQ(read.settings.listName.bytes(), "FILES.BBS");
  EXPECT_EQ(read.settings.batchName.bytes(), "DOHATCH.BAT");
  EXPECT_EQ(read.settings.descriptionLength, Int16(50));
  EXPECT_TRUE(read.settings.uploadDir.empty());
  EXPECT_TRUE(read.settings.headerLine.empty());
}

TEST(ControlFile, StatementsToSettings) {
  // Words after the value are dropped except for ECHO-OFF, which joins its words with one blank
  // and adds them to what an earlier ECHO-OFF gave: "@echo off" and then "cls" make "@ECHO
  // OFFCLS". For LIST-NAME the later line wins, and an UPLOAD without a value leaves the earlier
  // one.
  const struct {
    const char* control;
    Text Settings::*field;
    const char* value;
  } cases[] = {
      {"upload c:\\opus\\upload", &Settings::uploadDir, "C:\\OPUS\\UPLOAD\\"},
      {"UPLOAD C:\\OPUS\\UPLOAD\\", &Settings::uploadDir, "C:\\OPUS\\UPLOAD\\"},
      {"UPLOAD c:\\a\r\nUPLOAD\r\n", &Settings::uploadDir, "C:\\A\\"},
      {"UPLOAD\tc:\\a", &Settings::uploadDir, ""},
      {"   % comment\r\n%comment\r\n' a comment\r\nDOWNLOAD d:\\dl", &Settings::downloadDir, "D:\\DL\\"},
      {"download x extra words", &Settings::downloadDir, "X\\"},
      {"list-name files.lst", &Settings::listName, "FILES.LST"},
      {"hatch-bat go.bat", &Settings::batchName, "GO.BAT"},
      {"Hatch-Location c:\\tick\\hatch", &Settings::hatchProgram, "C:\\TICK\\HATCH"},
      {"HATCH-CONFIG tick.cfg", &Settings::hatchConfigArg, " /cTICK.CFG"},
      {"echo-area newfiles", &Settings::areaArg, " /aNEWFILES"},
      {"HATCH-LOG c:\\tick\\hatch.log", &Settings::logArg, " >> C:\\TICK\\HATCH.LOG"},
      {"ECHO-OFF @echo off", &Settings::headerLine, "@ECHO OFF"},
      {"ECHO-OFF @echo off\r\nECHO-OFF cls", &Settings::headerLine, "@ECHO OFFCLS"},
      {"ECHO-OFF   a    b   ", &Settings::headerLine, "A B"},
      {"LIST-NAME a\r\nLIST-NAME b", &Settings::listName, "B"},
      {"hatch-log a\r\n\x1a" "HATCH-LOG b", &Settings::logArg, " >> A"},  // the end mark after a line
      {"hatch-log a\x1a" "HATCH-LOG b", &Settings::logArg, " >> A\x1a" "HATCH-LOG"},  // a code inside one
  };
  for (const auto& c : cases) {
    const Read read = readFrom(c.control);
    EXPECT_FALSE(read.ended) << c.control;
    EXPECT_EQ((read.settings.*c.field).bytes(), c.value) << c.control;
  }
}

TEST(ControlFile, DescriptionLengthForms) {
  // A half goes to the even neighbour, so 2.5 gives 2 and 3.5 gives 4; &H20 is hexadecimal, 2 * 16
  // = 32.
  const struct {
    const char* word;
    int length;
  } cases[] = {
      {"40", 40}, {"40 characters", 40}, {"none", 0}, {"2.5", 2}, {"3.5", 4}, {"&H20", 32}, {"-5", -5}, {"1E2", 100},
  };
  for (const auto& c : cases) {
    const Read read = readFrom(std::string("DESCRIPTION-LENGTH ") + c.word);
    EXPECT_EQ(read.settings.descriptionLength, Int16(static_cast<std::int16_t>(c.length))) << c.word;
  }
  // 40000 is above 32767, the most a signed 16-bit length holds, and fails with 6; with a % at the
  // end the failure is 13 instead.
  for (const auto& [word, error] : {std::pair{"40000", 6}, {"1E400", 6}, {"1.5%", 13}, {"40000%", 13}}) {
    EXPECT_EQ(readFrom(std::string("DESCRIPTION-LENGTH ") + word).failure, error) << word;
  }
}

TEST(ControlFile, InvalidCommandsStopWithTheirLineNumber) {
  const struct {
    std::string control;
    std::string report;
  } cases[] = {
      {"\r\n\r\n% comment\r\nfoo bar\r\nUPLOAD never\r\n",
       "Invalid Command, Terminating program!\r\nFOO  In line number 4  of control file.\r\n"},
      {"'comment here\r\n", "Invalid Command, Terminating program!\r\n'COMMENT  In line number 1  of control file.\r\n"},
      {std::string(70, 'k') + " x",
       "Invalid Command, Terminating program!\r\n" + std::string(70, 'K') + "\r\n  In line number 1  of control file.\r\n"},
  };
  for (const auto& c : cases) {
    const Read read = readFrom(c.control);
    EXPECT_TRUE(read.ended);
    EXPECT_EQ(read.output, c.report);
    EXPECT_TRUE(read.settings.uploadDir.empty());
  }
}

TEST(ControlFile, NamedByTheCommandTailOrMissing) {
  const Read named = readFrom("UPLOAD u\r\nDOWNLOAD d\r\n", {"my.ctl"}, "MY.CTL");
  EXPECT_EQ(named.output, "");
  EXPECT_EQ(named.settings.uploadDir.bytes(), "U\\");
  // The same tail finds the file under either case of its host name.
  const Read lower = readFrom("UPLOAD u\r\nDOWNLOAD d\r\n", {"my.ctl"}, "my.ctl");
  EXPECT_EQ(lower.settings.uploadDir.bytes(), "U\\");

  const Read missing = readFrom("", {"other.ctl"});
  EXPECT_TRUE(missing.ended);
  EXPECT_EQ(missing.output, "Control File not found\r\n\r\n");
  // Trailing blanks of the tail stay in the name, which the DOS name rules
  // then fit to QUILD.CTL, for the check and for the open alike.
  const Read blanks = readFrom("UPLOAD u\r\nDOWNLOAD d\r\n", {"  quild.ctl  "});
  EXPECT_FALSE(blanks.ended);
  EXPECT_EQ(blanks.settings.uploadDir.bytes(), "U\\");
}

TEST(ControlFile, LimitsOfLinesAndWords) {
  // ECHO-OFF and 49 more words make 50, the most a line may hold; the 51st fails with 9.
  std::string fifty = "ECHO-OFF";
  for (int i = 0; i < 49; ++i) fifty += " w";
  EXPECT_EQ(readFrom(fifty).failure, 0);
  EXPECT_EQ(readFrom(fifty + " w").failure, 9);

  std::string lines;
  // 32767, the highest signed 16-bit value, is also the most lines accepted; one more fails with
  // 6.
  for (int i = 0; i < 32767; ++i) lines += "\r\n";
  EXPECT_EQ(readFrom(lines).failure, 0);
  EXPECT_EQ(readFrom(lines + "\r\n").failure, 6);
}

}  // namespace
}  // namespace quild
