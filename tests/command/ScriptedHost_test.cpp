// COPY, DEL and the start of a program as plain code against a host that
// the test scripts: what each command asks of the host, and what it makes of
// the answers.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "command/CopyCommand.h"
#include "command/DeleteCommand.h"
#include "command/Interpreter.h"
#include "command/Session.h"
#include "support/FakeTerminal.h"
#include "support/MockDisk.h"
#include "support/MockHandles.h"
#include "support/MockPrograms.h"
#include "support/MockSignals.h"
#include "support/TestKeyboard.h"

namespace quild::command {
namespace {

using platform::CopyFailure;
using platform::CopyResult;
using platform::DosError;
using platform::FileId;
using platform::FileInfo;
using platform::FileKind;
using platform::FindResult;
using platform::OpenResult;
using ::testing::_;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::Eq;
using ::testing::Field;
using ::testing::IsEmpty;
using ::testing::NiceMock;
using ::testing::Return;

// The two files differ in their id, which is how the host tells one file from another whatever
// path leads to it.
constexpr FileId kUpload{1, 10};
constexpr FileId kOther{1, 11};

FileInfo file(FileId id, std::string path = {}) { return {DosError::None, FileKind::File, id, false, std::move(path)}; }
FileInfo folder() { return {DosError::None, FileKind::Folder, {1, 2}, false, {}}; }
FileInfo missing() { return {DosError::FileNotFound, FileKind::Missing, {}, false, {}}; }

// The board as the host reports it: an upload and another file in C:\UP, a
// folder C:\DL, nothing else.
struct ScriptedDisk : NiceMock<test::MockDisk> {
  // The catch-all for missing files must come first, because gmock takes the latest matching
  // ON_CALL. Any path not named below it is thus reported as missing.
  ScriptedDisk() {
    ON_CALL(*this, inspect(_, _)).WillByDefault(Return(missing()));
    ON_CALL(*this, inspect(Eq("C:\\UP\\GAME.ZIP"), _)).WillByDefault(Return(file(kUpload)));
    ON_CALL(*this, inspect(Eq("C:\\UP\\AB.ZIP"), _)).WillByDefault(Return(file(kOther)));
    ON_CALL(*this, inspect(Eq("C:\\DL"), true)).WillByDefault(Return(folder()));
    // The handles 7 and 8 are made up. They let a test tell from a copy or close call which source
    // is meant: 7 is GAME.ZIP and 8 is AB.ZIP.
    ON_CALL(*this, open(Eq("C:\\UP\\GAME.ZIP"))).WillByDefault(Return(OpenResult{DosError::None, 7}));
    ON_CALL(*this, open(Eq("C:\\UP\\AB.ZIP"))).WillByDefault(Return(OpenResult{DosError::None, 8}));
  }
};

// What the commands write is kept; standard output is no terminal.
class ScriptedHostTest : public ::testing::Test {
 protected:
  ScriptedHostTest() { terminal.console = false; }

  ScriptedDisk disk;
  NiceMock<test::MockHandles> handles;
  NiceMock<test::MockPrograms> programs;
  NiceMock<test::MockSignals> signals;
  test::FakeTerminal terminal;
  test::TestKeyboard keyboard;
  // Members are built in the order they are declared, so the session has to stand after the mocks,
  // the terminal and the keyboard it is given.
  Session session{{disk, handles, terminal, keyboard, programs, signals}, {"PATH=C:\\BIN"}};
  std::string& out = terminal.output;
  std::string& err = terminal.errors;
};

TEST_F(ScriptedHostTest, AFailedCopyKeepsItsSourceFromALaterDel) {
  // The target names a folder, so the source's file name is added to it before the host is asked.
  // The last argument is empty because this run has made no file yet.
  EXPECT_CALL(disk, copy(7, Eq("C:\\DL\\GAME.ZIP"), IsEmpty())).WillOnce(Return(CopyResult{CopyFailure::DiskFull, {}}));
  // The source handle is closed although the copy failed.
  EXPECT_CALL(handles, close(7));
  copyCommand(session, " C:\\UP\\GAME.ZIP C:\\DL");
  EXPECT_EQ(out, "Insufficient disk space\r\n        0 file(s) copied\r\n");

  // The wildcard finds both files, but only AB.ZIP may be removed. The session remembers the
  // failed copy of GAME.ZIP, and the DEL names the upload, the target and the reason on the error
  // output.
  EXPECT_CALL(disk, find(Eq("C:\\UP\\*.ZIP"))).WillOnce(Return(FindResult{DosError::None, {"AB.ZIP", "GAME.ZIP"}}));
  EXPECT_CALL(disk, remove(Eq("C:\\UP\\AB.ZIP"))).WillOnce(Return(DosError::None));
  EXPECT_CALL(disk, remove(Eq("C:\\UP\\GAME.ZIP"))).Times(0);
  deleteCommand(session, " C:\\UP\\*.ZIP");
  EXPECT_EQ(err, "C:\\UP\\GAME.ZIP kept: its copy to C:\\DL\\GAME.ZIP failed (Insufficient disk space)\n");
}

TEST_F(ScriptedHostTest, EachFailureOfTheHostCopyHasItsMessage) {
  const struct {
    CopyFailure failure;
    const char* message;
  } cases[] = {
      {CopyFailure::ReadFailed, "Read error - C:\\UP\\GAME.ZIP"},
      {CopyFailure::InvalidDrive, "Invalid drive"},
      {CopyFailure::PathNotFound, "Path not found"},
      {CopyFailure::CreateFailed, "File creation error"},
      {CopyFailure::ReadOnly, "Access denied"},
      {CopyFailure::SameFile, "File cannot be copied onto itself"},
      {CopyFailure::NotReplaceable, "Duplicate file name"},
      {CopyFailure::DiskFull, "Insufficient disk space"},
  };
  for (const auto& c : cases) {
    // The session and its terminal serve all the cases, so the output of the previous one has to
    // go first.
    out.clear();
    // Each round adds an expectation for a single call. The newest one is matched first, so every
    // copy gets the failure of its own case.
    EXPECT_CALL(disk, copy(7, _, _)).WillOnce(Return(CopyResult{c.failure, {}}));
    copyCommand(session, " C:\\UP\\GAME.ZIP C:\\DL\\GAME.ZIP");
    EXPECT_EQ(out, std::string(c.message) + "\r\n        0 file(s) copied\r\n");
  }
}

TEST_F(ScriptedHostTest, ASourceThatIsNoFileIsNeverCopied) {
  // A link or a FIFO in the upload's place: the host refuses the open.
  ON_CALL(disk, inspect(Eq("C:\\UP\\ENV.TXT"), false))
      .WillByDefault(Return(FileInfo{DosError::None, FileKind::Link, {1, 12}, false, {}}));
  EXPECT_CALL(disk, open(Eq("C:\\UP\\ENV.TXT"))).WillOnce(Return(OpenResult{DosError::AccessDenied}));
  // Once the open is refused there is no handle to copy from, so the host copy must not be called
  // at all, and the count stays at 0.
  EXPECT_CALL(disk, copy(_, _, _)).Times(0);
  copyCommand(session, " C:\\UP\\ENV.TXT C:\\DL");
  EXPECT_EQ(out, "Access denied - C:\\UP\\ENV.TXT\r\n        0 file(s) copied\r\n");
  // It stays, and is named, like any upload whose copy failed.
  EXPECT_CALL(disk, find(Eq("C:\\UP\\ENV.TXT"))).WillOnce(Return(FindResult{DosError::None, {"ENV.TXT"}}));
  ON_CALL(disk, inspect(Eq("C:\\UP\\ENV.TXT"), false))
      .WillByDefault(Return(FileInfo{DosError::None, FileKind::Link, {1, 12}, false, {}}));
  // Nothing at all may be removed: a source that could not even be opened counts as a failed copy,
  // just like one the host failed to write.
  EXPECT_CALL(disk, remove(_)).Times(0);
  deleteCommand(session, " C:\\UP\\ENV.TXT");
  EXPECT_EQ(err, "C:\\UP\\ENV.TXT kept: its copy to C:\\DL\\ENV.TXT failed (Access denied - C:\\UP\\ENV.TXT)\n");
}

TEST_F(ScriptedHostTest, ACopyNeverReplacesWhatAnEarlierCopyOfTheRunMade) {
  constexpr FileId made{1, 20};
  // The host answers a successful copy with the id of the file it made. The session has to keep
  // that id and pass it along with later copies.
  EXPECT_CALL(disk, copy(7, Eq("C:\\DL\\GAME.ZIP"), IsEmpty())).WillOnce(Return(CopyResult{CopyFailure::None, made}));
  copyCommand(session, " C:\\UP\\GAME.ZIP C:\\DL");
  // The second copy comes from another source (handle 8) but aims at the same target, and the id
  // made by the first must be in its list. The host then refuses, which the command tells as a
  // duplicate name.
  EXPECT_CALL(disk, copy(8, Eq("C:\\DL\\GAME.ZIP"), Contains(made)))
      .WillOnce(Return(CopyResult{CopyFailure::NotReplaceable, {}}));
  copyCommand(session, " C:\\UP\\AB.ZIP C:\\DL\\GAME.ZIP");
  EXPECT_EQ(out, "        1 file(s) copied\r\nDuplicate file name\r\n        0 file(s) copied\r\n");
}

TEST_F(ScriptedHostTest, AProgramGetsItsWordsAndTheLinesRedirection) {
  // The host answers with the path as it is on its own disk, and that path, not the DOS one, is
  // what runProgram must be given.
  ON_CALL(disk, inspect(Eq("C:\\TICK\\HATCH"), true)).WillByDefault(Return(file({1, 30}, "/board/tick/hatch")));
  // The true goes with the >> of the line.
  EXPECT_CALL(disk, openOutput(Eq("C:\\TICK\\HATCH.LOG"), true)).WillOnce(Return(OpenResult{DosError::None, 9}));
  // The words arrive without the redirection and without empty ones for the run of blanks before
  // "game". The environment is the session's, and the opened log (9) is the program's standard
  // output.
  EXPECT_CALL(programs, runProgram(Eq("/board/tick/hatch"), ElementsAre("/aNEWFILES", "/fGAME.ZIP", "/dA", "game"),
                               ElementsAre("PATH=C:\\BIN"), Field(&platform::StandardHandles::output, 9)))
      .WillOnce(Return(platform::ProgramResult{}));
  // The interpreter opened the log for this line, so it also closes it.
  EXPECT_CALL(handles, close(9));
  Interpreter(session).runCommand("C:\\TICK\\HATCH /aNEWFILES /fGAME.ZIP /dA   game >> C:\\TICK\\HATCH.LOG");
  EXPECT_EQ(out, "");
}

TEST_F(ScriptedHostTest, AProgramThatCannotStartIsTold) {
  ON_CALL(disk, inspect(Eq("C:\\TICK\\HATCH"), true)).WillByDefault(Return(file({1, 30}, "/board/tick/hatch")));
  // The refusal comes from the start itself, after the program was found. The message names the
  // program as the line wrote it and not by its host path.
  EXPECT_CALL(programs, runProgram(_, _, _, _)).WillOnce(Return(platform::ProgramResult{DosError::AccessDenied}));
  Interpreter(session).runCommand("C:\\TICK\\HATCH /fGAME.ZIP");
  EXPECT_EQ(out, "Cannot run C:\\TICK\\HATCH\r\n");
}

}  // namespace
}  // namespace quild::command
