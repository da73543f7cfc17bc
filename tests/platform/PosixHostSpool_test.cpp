#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/PosixHost.h"
#include "platform/ProcessStart.h"
#include "platform/UnnamedFile.h"
#include "support/TempTree.h"

namespace quild::platform {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

class PosixHostSpoolTest : public ::testing::Test {
 protected:
  std::vector<std::string> entries(std::string_view folder = "") const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(tree.path(folder))) {
      names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }

  mode_t modeOf(std::string_view relative) const {
    struct stat info {};
    ::lstat(tree.path(relative).c_str(), &info);
    return info.st_mode & 07777;
  }

  void append(std::string_view relative, std::string_view bytes) const {
    std::ofstream(tree.path(relative), std::ios::binary | std::ios::app) << bytes;
  }

  DosError writeAll(int handle, std::string_view bytes) {
    const IoResult put = host.handles.write(handle, bytes);
    return put.count == bytes.size() ? put.error : DosError::DirectoryFull;
  }

  test::TempTree tree;
  PosixHost host{{"QUILD_DRIVE_C=" + tree.root().string()}};
  const std::string root = tree.root().string();
  const mode_t umask_ = [] {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
  }();
};

TEST_F(PosixHostSpoolTest, FoldersAreMadeWithTheirParentsForTheUserAndItsGroup) {
  EXPECT_EQ(host.spooling.makeFolders(root + "/outb.003/00fa0002.pnt"), DosError::None);
  EXPECT_TRUE(std::filesystem::is_directory(tree.path("outb.003/00fa0002.pnt")));
  EXPECT_EQ(modeOf("outb.003"), 0770 & ~umask_);
  EXPECT_EQ(host.spooling.makeFolders(root + "/outb.003/00fa0002.pnt/"), DosError::None) << "there already";
  EXPECT_EQ(host.spooling.makeFolders("C:\\Spool\\Tic"), DosError::None);
  EXPECT_TRUE(std::filesystem::is_directory(tree.path("Spool/Tic")));
  EXPECT_EQ(host.spooling.makeFolders("C:\\SPOOL\\TIC\\NEW"), DosError::None) << "found in another case";
  EXPECT_THAT(entries(), ElementsAre("Spool", "outb.003"));
  EXPECT_THAT(entries("Spool/Tic"), ElementsAre("NEW"));
  // A link to a folder leads on; a file in the way stops.
  std::filesystem::create_symlink(tree.path("Spool"), tree.path("outb"));
  EXPECT_EQ(host.spooling.makeFolders(root + "/outb/00fa0002.pnt"), DosError::None);
  EXPECT_TRUE(std::filesystem::is_directory(tree.path("Spool/00fa0002.pnt")));
  tree.write("file", "x");
  EXPECT_EQ(host.spooling.makeFolders(root + "/file/sub"), DosError::PathNotFound);
  EXPECT_EQ(host.spooling.makeFolders("C:\\FILE"), DosError::PathNotFound);
  EXPECT_EQ(host.spooling.makeFolders("Q:\\X"), DosError::InvalidDrive);
  EXPECT_EQ(tree.read("file"), "x");
}

TEST_F(PosixHostSpoolTest, AnExclusiveFileIsMadeOnlyWhereNothingOfItsNameIs) {
  const OpenResult flag = host.spooling.createExclusive(root + "/00fa0002.bsy");
  ASSERT_EQ(flag.error, DosError::None);
  EXPECT_EQ(flag.path, tree.path("00fa0002.bsy").string());
  EXPECT_EQ(writeAll(flag.handle, "123 test\n"), DosError::None);
  EXPECT_EQ(host.handles.close(flag.handle), DosError::None);
  EXPECT_EQ(modeOf("00fa0002.bsy"), 0660 & ~umask_);
  EXPECT_EQ(host.spooling.createExclusive(root + "/00fa0002.bsy").error, DosError::FileExists);
  EXPECT_EQ(tree.read("00fa0002.bsy"), "123 test\n");
  // Another program's flag in upper case counts as well, and so does a link,
  // even one that leads nowhere; neither is touched.
  tree.write("00FA0003.BSY", "other");
  EXPECT_EQ(host.spooling.createExclusive(root + "/00fa0003.bsy").error, DosError::FileExists);
  std::filesystem::create_symlink(tree.path("nowhere"), tree.path("00fa0004.bsy"));
  EXPECT_EQ(host.spooling.createExclusive(root + "/00fa0004.bsy").error, DosError::FileExists);
  EXPECT_EQ(host.spooling.createExclusive("C:\\GONE\\00FA0002.BSY").error, DosError::PathNotFound);
  EXPECT_EQ(host.spooling.createExclusive("C:\\NUL").error, DosError::AccessDenied);
  EXPECT_THAT(entries(), ElementsAre("00FA0003.BSY", "00fa0002.bsy", "00fa0004.bsy"));
  EXPECT_EQ(tree.read("00FA0003.BSY"), "other");
  EXPECT_FALSE(tree.exists("nowhere"));
}

TEST_F(PosixHostSpoolTest, AnUnnamedFileIsSeenOnlyOnceItHasItsName) {
  tree.mkdir("tic");
  tree.write("tic/qh000001.tic", "older");
  const OpenResult tic = host.spooling.createUnnamed(root + "/tic");
  ASSERT_EQ(tic.error, DosError::None);
  EXPECT_EQ(writeAll(tic.handle, "Area X\r\n"), DosError::None);
  EXPECT_EQ(host.handles.sync(tic.handle), DosError::None);
  EXPECT_THAT(entries("tic"), ElementsAre("qh000001.tic")) << "nothing before it is named";
  EXPECT_EQ(host.spooling.nameFile(tic.handle, root + "/tic/QH000001.TIC"), DosError::FileExists) << "any case";
  EXPECT_EQ(tree.read("tic/qh000001.tic"), "older");
  EXPECT_THAT(entries("tic"), ElementsAre("qh000001.tic"));
  EXPECT_EQ(host.spooling.nameFile(tic.handle, root + "/tic/QH000002.TIC"), DosError::None);
  EXPECT_EQ(host.handles.close(tic.handle), DosError::None);
  EXPECT_THAT(entries("tic"), ElementsAre("QH000002.TIC", "qh000001.tic"));
  EXPECT_EQ(tree.read("tic/QH000002.TIC"), "Area X\r\n");
  EXPECT_EQ(modeOf("tic/QH000002.TIC"), 0660 & ~umask_);

  const OpenResult dropped = host.spooling.createUnnamed("C:\\TIC");
  ASSERT_EQ(dropped.error, DosError::None);
  EXPECT_EQ(writeAll(dropped.handle, "half"), DosError::None);
  EXPECT_EQ(host.spooling.discardUnnamed(dropped.handle), DosError::None);
  EXPECT_THAT(entries("tic"), ElementsAre("QH000002.TIC", "qh000001.tic"));

  EXPECT_EQ(host.spooling.createUnnamed(root + "/gone").error, DosError::PathNotFound);
  EXPECT_EQ(host.spooling.createUnnamed(root + "/tic/qh000001.tic").error, DosError::PathNotFound);
}

// Where the file system cannot keep a file without a name, it has a hidden one
// until it is named or dropped.
TEST_F(PosixHostSpoolTest, WithoutUnnamedFilesAHiddenNameStandsInAndGoesAgain) {
  const int named = createUnderHiddenName(root);
  ASSERT_GE(named, 0);
  const std::string hidden = ".quild-" + std::to_string(::getpid()) + "-0";
  EXPECT_THAT(entries(), ElementsAre(hidden));
  const int second = createUnderHiddenName(root);
  ASSERT_GE(second, 0);
  EXPECT_THAT(entries(), ElementsAre(hidden, ".quild-" + std::to_string(::getpid()) + "-1"));
  ASSERT_EQ(::write(named, "tic", 3), 3);
  EXPECT_EQ(linkUnnamed(named, tree.path("QH000001.TIC").string()), 0);
  ::close(named);
  EXPECT_EQ(removeHiddenName(second), 0);
  ::close(second);
  EXPECT_THAT(entries(), ElementsAre("QH000001.TIC"));
  EXPECT_EQ(tree.read("QH000001.TIC"), "tic");
  // A hidden name that now stands for another file is left alone.
  const int third = createUnderHiddenName(root);
  ASSERT_GE(third, 0);
  std::filesystem::remove(tree.path(hidden));
  tree.write(hidden, "someone else's");
  EXPECT_EQ(removeHiddenName(third), 0);
  ::close(third);
  EXPECT_EQ(tree.read(hidden), "someone else's");
}

// A file that takes another's place: whoever reads the name sees the old
// one or the new one, whole, and only the file meant is ever put aside.
TEST_F(PosixHostSpoolTest, AFileReplacesOnlyTheFileItWasMadeFor) {
  tree.write("up/FILES.BBS", "the old listing\r\n");
  const FileInfo old = host.disk.inspect("C:\\UP\\FILES.BBS", false);
  const int reader = ::open(tree.path("up/FILES.BBS").c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(reader, 0);
  const OpenResult made = host.spooling.createUnnamed("C:\\UP");
  ASSERT_EQ(made.error, DosError::None);
  ASSERT_EQ(writeAll(made.handle, "GAME.ZIP kept\r\n"), DosError::None);
  EXPECT_EQ(host.spooling.replaceFile(made.handle, "C:\\UP\\FILES.BBS", old.id), DosError::None);
  EXPECT_EQ(host.handles.close(made.handle), DosError::None);
  EXPECT_THAT(entries("up"), ElementsAre("FILES.BBS")) << "no hidden name stays";
  EXPECT_EQ(tree.read("up/FILES.BBS"), "GAME.ZIP kept\r\n");
  char bytes[32] = {};
  EXPECT_EQ(::pread(reader, bytes, sizeof bytes, 0), 17) << "the old file is still there for whoever holds it";
  EXPECT_EQ(std::string(bytes, 17), "the old listing\r\n");
  ::close(reader);

  // Another file at the name, or none: nothing is replaced, nothing stays.
  // The file meant is held open, as quild holds the listing, so that no new
  // file gets its number meanwhile.
  const FileInfo now = host.disk.inspect("C:\\UP\\FILES.BBS", false);
  const int held = ::open(tree.path("up/FILES.BBS").c_str(), O_RDONLY | O_CLOEXEC);
  std::filesystem::remove(tree.path("up/FILES.BBS"));
  for (const bool another : {false, true}) {
    SCOPED_TRACE(another ? "another file there" : "nothing there");
    if (another) tree.write("up/files.bbs", "the board's new listing\r\n");
    for (const bool hiddenFirst : {false, true}) {
      const int part = hiddenFirst ? createUnderHiddenName(tree.path("up").string()) : host.spooling.createUnnamed("C:\\UP").handle;
      ASSERT_GE(part, 0);
      EXPECT_EQ(host.spooling.replaceFile(part, "C:\\UP\\FILES.BBS", now.id),
                another ? DosError::FileExists : DosError::FileNotFound);
      EXPECT_EQ(host.spooling.discardUnnamed(part), DosError::None);
      if (another) {
        EXPECT_THAT(entries("up"), ElementsAre("files.bbs"));
      } else {
        EXPECT_THAT(entries("up"), IsEmpty());
      }
    }
    if (another) {
      EXPECT_EQ(tree.read("up/files.bbs"), "the board's new listing\r\n");
    }
  }
  ::close(held);
}

TEST_F(PosixHostSpoolTest, AFolderIsSyncedAndAFileTakesAnothersPermissions) {
  tree.write("up/FILES.BBS", "x");
  EXPECT_EQ(host.spooling.syncFolderOf("C:\\UP\\FILES.BBS"), DosError::None);
  EXPECT_EQ(host.spooling.syncFolderOf("C:\\UP\\NEW.BBS"), DosError::None) << "a name still to be made";
  EXPECT_EQ(host.spooling.syncFolderOf("C:\\GONE\\FILES.BBS"), DosError::PathNotFound);

  ::chmod(tree.path("up/FILES.BBS").c_str(), 0604);
  const OpenResult model = host.disk.open("C:\\UP\\FILES.BBS");
  const OpenResult made = host.spooling.createUnnamed("C:\\UP");
  ASSERT_EQ(model.error, DosError::None);
  ASSERT_EQ(made.error, DosError::None);
  EXPECT_EQ(host.handles.copyPermissions(model.handle, made.handle), DosError::None);
  EXPECT_EQ(host.spooling.nameFile(made.handle, "C:\\UP\\COPY.BBS"), DosError::None);
  EXPECT_EQ(modeOf("up/COPY.BBS"), 0604);
  EXPECT_EQ(host.handles.close(made.handle), DosError::None);
  EXPECT_EQ(host.handles.close(model.handle), DosError::None);
}

TEST_F(PosixHostSpoolTest, AppendingWritesAtTheEndWhereverItIsAndReadsAnywhere) {
  const OpenResult flow = host.spooling.openToAppend(root + "/00fa0002.flo");
  ASSERT_EQ(flow.error, DosError::None);
  EXPECT_EQ(flow.size, 0u);
  EXPECT_EQ(modeOf("00fa0002.flo"), 0660 & ~umask_);
  EXPECT_EQ(writeAll(flow.handle, "/a\r\n"), DosError::None);
  append("00fa0002.flo", "~/b");
  EXPECT_EQ(writeAll(flow.handle, "/c\r\n"), DosError::None);
  std::array<char, 2> last{};
  IoResult got = host.handles.readAt(flow.handle, 5, last);
  EXPECT_EQ(got.error, DosError::None);
  EXPECT_EQ(std::string(last.data(), got.count), "/b");
  got = host.handles.readAt(flow.handle, 10, last);
  EXPECT_EQ(std::string(last.data(), got.count), "\n") << "short at the end";
  EXPECT_EQ(host.handles.truncate(flow.handle, 4), DosError::None);
  EXPECT_EQ(writeAll(flow.handle, "/d\r\n"), DosError::None);
  EXPECT_EQ(host.handles.close(flow.handle), DosError::None);
  EXPECT_EQ(tree.read("00fa0002.flo"), "/a\r\n/d\r\n");

  // An existing file in another case is that file.
  tree.write("00FA0003.FLO", "old");
  const OpenResult upper = host.spooling.openToAppend(root + "/00fa0003.flo");
  ASSERT_EQ(upper.error, DosError::None);
  EXPECT_EQ(upper.size, 3u);
  EXPECT_EQ(host.handles.close(upper.handle), DosError::None);
  EXPECT_THAT(entries(), ElementsAre("00FA0003.FLO", "00fa0002.flo"));
}

TEST_F(PosixHostSpoolTest, AppendingAndLockingTakeOnlyOrdinaryWritableFiles) {
  tree.write("secret", "outside bytes");
  std::filesystem::create_symlink(tree.path("secret"), tree.path("link.flo"));
  ASSERT_EQ(::mkfifo(tree.path("fifo.flo").c_str(), 0644), 0);
  tree.mkdir("folder.flo");
  tree.write("ro.flo", "kept");
  ::chmod(tree.path("ro.flo").c_str(), 0444);
  const auto started = std::chrono::steady_clock::now();
  for (const char* name : {"link.flo", "fifo.flo", "folder.flo", "ro.flo"}) {
    EXPECT_EQ(host.spooling.openToAppend(root + "/" + name).error, DosError::AccessDenied) << name;
  }
  for (const char* name : {"link.flo", "fifo.flo", "folder.flo", "ro.flo"}) {
    EXPECT_EQ(host.spooling.openLocked(root + "/" + name).error, DosError::AccessDenied) << name;
  }
  EXPECT_EQ(host.spooling.openToAppend("NUL").error, DosError::AccessDenied);
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5)) << "a FIFO must not block";
  EXPECT_EQ(tree.read("secret"), "outside bytes");
  EXPECT_EQ(tree.read("ro.flo"), "kept");
}

TEST_F(PosixHostSpoolTest, ALockedFileIsHeldOnceUntilClosedBesideItsFoldersHold) {
  tree.mkdir("tic");
  const OpenResult first = host.spooling.openLocked(root + "/tic/serial");
  ASSERT_EQ(first.error, DosError::None);
  EXPECT_EQ(host.spooling.openLocked("C:\\TIC\\SERIAL").error, DosError::SharingViolation);
  const OpenResult folder = host.disk.holdFolderOf(root + "/tic/serial");
  ASSERT_EQ(folder.error, DosError::None) << "the folder's hold is another lock";
  EXPECT_EQ(writeAll(first.handle, "00002A\n"), DosError::None);
  EXPECT_EQ(host.handles.close(first.handle), DosError::None);
  const OpenResult second = host.spooling.openLocked(root + "/tic/serial");
  ASSERT_EQ(second.error, DosError::None);
  std::array<char, 16> bytes{};
  const IoResult got = host.handles.readAt(second.handle, 0, bytes);
  EXPECT_EQ(std::string(bytes.data(), got.count), "00002A\n");
  EXPECT_EQ(host.handles.close(second.handle), DosError::None);
  EXPECT_EQ(host.handles.close(folder.handle), DosError::None);
}

TEST_F(PosixHostSpoolTest, TheClockTheProcessAndAShortWait) {
  const std::int64_t before = std::time(nullptr);
  const std::int64_t now = host.clock.unixTime();
  EXPECT_LE(before, now);
  EXPECT_LE(now, std::time(nullptr));
  EXPECT_EQ(processId(), ::getpid());
  const auto started = std::chrono::steady_clock::now();
  host.clock.sleepFor(30);
  EXPECT_GE(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(30));
}

// In a child process of its own: a signal that comes while deferred waits
// until what the child made is gone, then ends it.
TEST_F(PosixHostSpoolTest, AnEndingSignalWaitsWhileDeferredAndThenEndsTheProgram) {
  for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
    SCOPED_TRACE(signal);
    int report[2];
    ASSERT_EQ(::pipe(report), 0);
    const pid_t child = ::fork();
    if (child == 0) {
      ::close(report[0]);
      const rlimit noCore{0, 0};
      ::setrlimit(RLIMIT_CORE, &noCore);
      PosixHost own{{}};
      own.signals.holdEndingSignals(Held::EveryEndingSignal);
      const char before = own.signals.heldSignal() != 0 ? 'y' : 'n';
      ::kill(::getpid(), signal);
      const char after = own.signals.heldSignal() != 0 ? 'y' : 'n';
      const OpenResult flag = own.spooling.createExclusive(root + "/flag.bsy");
      const char made = flag.error == DosError::None ? 'm' : '-';
      own.handles.close(flag.handle);
      own.disk.remove(root + "/flag.bsy");
      const char note[] = {before, after, made};
      (void)!::write(report[1], note, sizeof note);
      if (const int kept = own.signals.releaseEndingSignals(); kept != 0) own.signals.endBySignal(kept);
      ::_exit(0);
    }
    ::close(report[1]);
    std::array<char, 8> note{};
    const ssize_t got = ::read(report[0], note.data(), note.size());
    ::close(report[0]);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_EQ(std::string(note.data(), static_cast<std::size_t>(std::max<ssize_t>(got, 0))), "nym");
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << "status " << status;
    EXPECT_THAT(entries(), IsEmpty());
  }
}

// A file others append to (a board's listing) that is replaced whole: what a
// program that opened the old one before the replacement writes into it
// goes over to the new one, once that program has closed it, behind what
// others appended to the new one meanwhile.
TEST_F(PosixHostSpoolTest, WhatIsWrittenIntoAReplacedFileIsCarriedOver) {
  tree.write("FILES.BBS", "A.ZIP a\r\n");
  const OpenResult current = host.spooling.openToAppend(root + "/files.bbs");
  ASSERT_EQ(current.error, DosError::None);
  const int board = ::open(tree.path("FILES.BBS").c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
  ASSERT_GE(board, 0);
  const OpenResult replacement = host.spooling.createUnnamed(root);
  ASSERT_EQ(replacement.error, DosError::None);
  EXPECT_EQ(writeAll(replacement.handle, "A.ZIP a\r\nB.ZIP b\r\n"), DosError::None);
  EXPECT_EQ(host.spooling.replaceFile(replacement.handle, root + "/files.bbs", current.id), DosError::None);
  EXPECT_EQ(::write(board, "C.ZIP c\r\n", 9), 9);
  append("FILES.BBS", "E.ZIP e\r\n");
  // The board writes once more a moment later, and only then closes.
  std::thread late([board] {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(::write(board, "D.ZIP d\r\n", 9), 9);
    ::close(board);
  });
  EXPECT_EQ(host.spooling.carryOver(current.handle, 9, replacement.handle), DosError::None);
  late.join();
  EXPECT_EQ(tree.read("FILES.BBS"), "A.ZIP a\r\nB.ZIP b\r\nE.ZIP e\r\nC.ZIP c\r\nD.ZIP d\r\n");
  append("FILES.BBS", "F.ZIP f\r\n");
  EXPECT_EQ(writeAll(replacement.handle, "G.ZIP g\r\n"), DosError::None) << "at the end, wherever that is";
  EXPECT_EQ(tree.read("FILES.BBS"), "A.ZIP a\r\nB.ZIP b\r\nE.ZIP e\r\nC.ZIP c\r\nD.ZIP d\r\nF.ZIP f\r\nG.ZIP g\r\n");
  EXPECT_EQ(host.spooling.carryOver(current.handle, 27, replacement.handle), DosError::None) << "nothing more";
  EXPECT_EQ(host.handles.close(replacement.handle), DosError::None);
  EXPECT_EQ(host.handles.close(current.handle), DosError::None);
  EXPECT_THAT(entries(), ElementsAre("FILES.BBS"));
  EXPECT_EQ(tree.read("FILES.BBS"), "A.ZIP a\r\nB.ZIP b\r\nE.ZIP e\r\nC.ZIP c\r\nD.ZIP d\r\nF.ZIP f\r\nG.ZIP g\r\n");
}

}  // namespace
}  // namespace quild::platform
