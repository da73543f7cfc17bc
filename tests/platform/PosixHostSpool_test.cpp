/*
 * Runs the spool operations of PosixHost on a real folder tree and looks at the result from
 * outside, through plain system calls and the tree itself. A folder is opened first, files are
 * made or opened under its handle, written through host.handles, then given a name, put in
 * another's place or dropped. Handles are ordinary descriptors, so tests mix them freely with
 * open, write and flock. Some tests fork a child or use a second descriptor to play the other
 * program. The umask is changed for the whole process and must be put back after each test.
 */
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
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

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

class PosixHostSpoolTest : public ::testing::Test {
 protected:
  // A mask of 077 would cut 0660 to 0600 and 02770 to 02700, so the modes the tests expect can
  // only come from bits set after creation. If opening the folder fails here, the test body is
  // skipped, but TearDown still restores the mask.
  void SetUp() override {
    // Whatever the umask, what is made has the sharing's bits.
    oldMask_ = ::umask(077);
    outb = host.spooling.openFolder(root);
    ASSERT_EQ(outb.error, DosError::None);
  }
  void TearDown() override {
    host.handles.close(outb.handle);
    ::umask(oldMask_);
  }

  // Hidden names are listed too, which is how the tests notice leftovers. The folder is read in no
  // fixed order, so the names are sorted by bytes: capitals before small letters, and a leading
  // dot before both.
  std::vector<std::string> entries(std::string_view folder = "") const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(tree.path(folder))) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  }

  // lstat describes a link itself instead of what it leads to. The struct starts zeroed, so a name
  // that is missing yields mode 0 and inode 0 rather than garbage.
  struct stat statOf(std::string_view relative) const {
    struct stat info {};
    ::lstat(tree.path(relative).c_str(), &info);
    return info;
  }
  // The mask drops the file type and keeps the permissions together with the set-group-ID bit, the
  // 02000 in 02770.
  mode_t modeOf(std::string_view relative) const { return statOf(relative).st_mode & 07777; }

  // The stream is a temporary that is flushed and closed at the end of the statement, so the bytes
  // are in the file when this returns, as if another program had come and gone.
  void append(std::string_view relative, std::string_view bytes) const {
    std::ofstream(tree.path(relative), std::ios::binary | std::ios::app) << bytes;
  }

  // A short write is turned into DirectoryFull, whatever error came with it, so a test that
  // expects None also knows that all bytes were taken.
  DosError writeAll(int handle, std::string_view bytes) {
    const IoResult put = host.handles.write(handle, bytes);
    return put.count == bytes.size() ? put.error : DosError::DirectoryFull;
  }

  // The order of these members matters: host and root are both made from tree, and tree, destroyed
  // last of the three, outlives the host that works in it.
  test::TempTree tree;
  PosixHost host{{"QUILD_DRIVE_C=" + tree.root().string()}};
  const std::string root = tree.root().string();
  // Group read and write, as an outbound of binkd's group gives them.
  const Sharing shared{static_cast<std::uint32_t>(::getegid()), 06};
  SpoolFolder outb;

 private:
  mode_t oldMask_ = 0;
};

// openFolder takes a host path or a DOS name, while the calls below it take a folder's handle and
// a single entry name. Every folder opened with success has a handle that the test closes itself.
TEST_F(PosixHostSpoolTest, AFolderIsOpenedByNameAndWhatIsBelowItByDescriptorNeverThroughALink) {
  EXPECT_EQ(outb.path, root);
  EXPECT_TRUE(outb.groupIsOurs);
  tree.mkdir("Spool");
  const SpoolFolder byDos = host.spooling.openFolder("C:\\SPOOL");
  ASSERT_EQ(byDos.error, DosError::None);
  EXPECT_EQ(byDos.path, tree.path("Spool").string());
  host.handles.close(byDos.handle);
  EXPECT_EQ(host.spooling.openFolder(root + "/gone").error, DosError::FileNotFound);

  // Made when missing, complete with its sharing, whatever the umask.
  const SpoolFolder zone = host.spooling.openSubfolder(outb, "outb.003", &shared);
  ASSERT_EQ(zone.error, DosError::None);
  EXPECT_EQ(zone.path, root + "/outb.003");
  // The sharing's 06 is read and write for the group. On a folder the right to enter is added, 6 +
  // 1 = 7, and the set-group-ID bit makes new entries take the folder's group.
  EXPECT_EQ(modeOf("outb.003"), 02770u);
  const SpoolFolder point = host.spooling.openSubfolder(zone, "00fa0002.pnt", &shared);
  ASSERT_EQ(point.error, DosError::None);
  EXPECT_TRUE(fs::is_directory(tree.path("outb.003/00fa0002.pnt")));
  host.handles.close(point.handle);
  // There already, in another case: that one.
  const SpoolFolder again = host.spooling.openSubfolder(outb, "OUTB.003", &shared);
  ASSERT_EQ(again.error, DosError::None);
  EXPECT_EQ(again.path, root + "/outb.003");
  host.handles.close(again.handle);
  host.handles.close(zone.handle);
  const Sharing readOnly{shared.group, 04};
  // The same rule with 04: 4 + 1 = 5, hence 02750 below.
  const SpoolFolder reading = host.spooling.openSubfolder(outb, "reading", &readOnly);
  EXPECT_EQ(modeOf("reading"), 02750u) << "read lets the group enter too";
  host.handles.close(reading.handle);

  // A link to a folder, a file or anything else in the way: refused, and
  // nothing made through it.
  fs::create_symlink(tree.path("Spool"), tree.path("outb.001"));
  tree.write("outb.002", "x");
  // A sharing is passed, so a missing folder would be made; an entry of the wrong kind is neither
  // replaced nor followed.
  for (const char* entry : {"outb.001", "outb.002"}) {
    EXPECT_EQ(host.spooling.openSubfolder(outb, entry, &shared).error, DosError::AccessDenied) << entry;
  }
  // Without a sharing the call only opens, and a missing folder is an error instead of being made.
  EXPECT_EQ(host.spooling.openSubfolder(outb, "gone", nullptr).error, DosError::FileNotFound);
  EXPECT_THAT(entries("Spool"), IsEmpty());
  EXPECT_EQ(tree.read("outb.002"), "x");
  EXPECT_THAT(entries(), ElementsAre("Spool", "outb.001", "outb.002", "outb.003", "reading")) << "no hidden name left";

  // The listing comes in byte order and gives the kind of the entry itself: outb.001 leads to a
  // folder but is listed as a link.
  const FolderListing listed = host.spooling.listFolder(outb);
  ASSERT_EQ(listed.error, DosError::None);
  EXPECT_THAT(listed.entries, ElementsAre(std::pair<std::string, FileKind>{"Spool", FileKind::Folder},
                                          std::pair<std::string, FileKind>{"outb.001", FileKind::Link},
                                          std::pair<std::string, FileKind>{"outb.002", FileKind::File},
                                          std::pair<std::string, FileKind>{"outb.003", FileKind::Folder},
                                          std::pair<std::string, FileKind>{"reading", FileKind::Folder}));
  // outb.003 still holds 00fa0002.pnt from above. The folder removed next was emptied of nothing
  // but is empty, and is found in another case.
  EXPECT_EQ(host.spooling.removeFolder(outb, "outb.003"), DosError::Other) << "a folder that is not empty stays";
  EXPECT_EQ(host.spooling.removeFolder(outb, "READING"), DosError::None);
  EXPECT_EQ(host.spooling.syncFileSystem(outb), DosError::None);

  // Made only where nothing of exactly that name is.
  const SpoolFolder spool = host.spooling.makeFolder(outb, "QH000001", shared);
  ASSERT_EQ(spool.error, DosError::None);
  EXPECT_EQ(modeOf("QH000001"), 02770u);
  host.handles.close(spool.handle);
  EXPECT_EQ(host.spooling.makeFolder(outb, "QH000001", shared).error, DosError::FileExists);
  EXPECT_EQ(host.spooling.makeFolder(outb, "outb.002", shared).error, DosError::FileExists) << "a file there";
}

// This is what makes a flag file work between programs: of two that try, one gets the handle and
// the other FileExists, and the loser leaves the winner's bytes as they are. The name is compared
// in any case, since a program of another habit may have spelled it in capitals.
TEST_F(PosixHostSpoolTest, AnExclusiveFileIsMadeOnlyWhereNothingOfItsNameIs) {
  const OpenResult flag = host.spooling.createExclusive(outb, "00fa0002.bsy", shared);
  ASSERT_EQ(flag.error, DosError::None);
  EXPECT_EQ(flag.path, tree.path("00fa0002.bsy").string());
  EXPECT_EQ(writeAll(flag.handle, "123 test\n"), DosError::None);
  EXPECT_EQ(host.handles.close(flag.handle), DosError::None);
  EXPECT_EQ(modeOf("00fa0002.bsy"), 0660u);
  EXPECT_EQ(host.spooling.createExclusive(outb, "00fa0002.bsy", shared).error, DosError::FileExists);
  EXPECT_EQ(tree.read("00fa0002.bsy"), "123 test\n");
  // Another program's flag in upper case counts as well, and so does a link,
  // even one that leads nowhere; neither is touched.
  tree.write("00FA0003.BSY", "other");
  EXPECT_EQ(host.spooling.createExclusive(outb, "00fa0003.bsy", shared).error, DosError::FileExists);
  // The target does not exist, so following the link would create nowhere outside the flag's own
  // name. The link is counted as an entry and removed as one.
  fs::create_symlink(tree.path("nowhere"), tree.path("00fa0004.bsy"));
  EXPECT_EQ(host.spooling.createExclusive(outb, "00fa0004.bsy", shared).error, DosError::FileExists);
  EXPECT_THAT(entries(), ElementsAre("00FA0003.BSY", "00fa0002.bsy", "00fa0004.bsy"));
  EXPECT_EQ(tree.read("00FA0003.BSY"), "other");
  EXPECT_FALSE(tree.exists("nowhere"));
  EXPECT_EQ(host.spooling.removeFile(outb, "00FA0002.BSY"), DosError::None) << "any case";
  EXPECT_EQ(host.spooling.removeFile(outb, "00fa0004.bsy"), DosError::None) << "the link itself";
  EXPECT_EQ(host.spooling.removeFile(outb, "00fa0004.bsy"), DosError::FileNotFound);
  EXPECT_THAT(entries(), ElementsAre("00FA0003.BSY"));
}

TEST_F(PosixHostSpoolTest, AnUnnamedFileIsSeenOnlyOnceItHasItsName) {
  tree.mkdir("tic");
  tree.write("tic/qh000001.tic", "older");
  const SpoolFolder tics = host.spooling.openFolder(root + "/tic");
  const OpenResult tic = host.spooling.createUnnamed(tics, shared);
  ASSERT_EQ(tic.error, DosError::None);
  EXPECT_EQ(writeAll(tic.handle, "Area X\r\n"), DosError::None);
  EXPECT_THAT(entries("tic"), ElementsAre("qh000001.tic")) << "nothing before it is named";
  // A name that is taken costs nothing but the attempt: the older file keeps its bytes, and the
  // same handle can be given another name right after.
  EXPECT_EQ(host.spooling.nameFile(tic.handle, tics, "qh000001.tic"), DosError::FileExists);
  EXPECT_EQ(tree.read("tic/qh000001.tic"), "older");
  EXPECT_EQ(host.spooling.nameFile(tic.handle, tics, "QH000002.TIC"), DosError::None);
  EXPECT_EQ(host.handles.close(tic.handle), DosError::None);
  EXPECT_THAT(entries("tic"), ElementsAre("QH000002.TIC", "qh000001.tic"));
  EXPECT_EQ(tree.read("tic/QH000002.TIC"), "Area X\r\n");
  EXPECT_EQ(modeOf("tic/QH000002.TIC"), 0660u);

  const OpenResult dropped = host.spooling.createUnnamed(tics, shared);
  ASSERT_EQ(dropped.error, DosError::None);
  EXPECT_EQ(writeAll(dropped.handle, "half"), DosError::None);
  EXPECT_EQ(host.spooling.discardUnnamed(dropped.handle), DosError::None);
  EXPECT_THAT(entries("tic"), ElementsAre("QH000002.TIC", "qh000001.tic"));

  // One in the place of another, in one step: its bytes, the other's inode
  // left alone for whoever still has it open.
  const OpenResult reader = host.spooling.openToRead(tics, "qh000001.tic");
  ASSERT_EQ(reader.error, DosError::None);
  const OpenResult newer = host.spooling.createUnnamed(tics, shared);
  EXPECT_EQ(writeAll(newer.handle, "newer"), DosError::None);
  // nameFile refuses a name that exists, replaceFile takes its place. The entry is found in any
  // case and keeps its spelling, so no second entry in capitals appears beside it.
  EXPECT_EQ(host.spooling.replaceFile(newer.handle, tics, "QH000001.TIC"), DosError::None);
  host.handles.close(newer.handle);
  EXPECT_THAT(entries("tic"), ElementsAre("QH000002.TIC", "qh000001.tic")) << "the name as it was spelled";
  EXPECT_EQ(tree.read("tic/qh000001.tic"), "newer");
  std::array<char, 8> old{};
  EXPECT_EQ(std::string(old.data(), host.handles.readAt(reader.handle, 0, old).count), "older");
  host.handles.close(reader.handle);
  host.handles.close(tics.handle);
}

TEST_F(PosixHostSpoolTest, AnOrdinaryFileNamedAgainIsAHardLinkOfTheSameBytes) {
  tree.write("GAME.ZIP", "game");
  tree.mkdir("spool");
  const OpenResult data = host.disk.open(root + "/GAME.ZIP");
  const SpoolFolder spool = host.spooling.openFolder(root + "/spool");
  // nameFile also takes an ordinary open file. The data is not copied: both names lead to one
  // inode, whose link count rises from 1 to 2. A hard link cannot cross file systems, which is no
  // matter here as both folders are in one tree.
  EXPECT_EQ(host.spooling.nameFile(data.handle, spool, "GAME.ZIP"), DosError::None);
  EXPECT_EQ(statOf("spool/GAME.ZIP").st_ino, statOf("GAME.ZIP").st_ino);
  EXPECT_EQ(statOf("GAME.ZIP").st_nlink, 2u);
  const FileState state = host.spooling.fileState(data.handle);
  EXPECT_EQ(state.error, DosError::None);
  EXPECT_EQ(state.size, 4u);
  EXPECT_TRUE(state.ownedByUs);
  EXPECT_EQ(state.id.inode, statOf("GAME.ZIP").st_ino);
  // The time is one number of nanoseconds since the epoch, seconds times 1'000'000'000 plus the
  // rest, so two changes within one second can still differ.
  EXPECT_EQ(state.modifiedNanoseconds,
            statOf("GAME.ZIP").st_mtim.tv_sec * 1'000'000'000LL + statOf("GAME.ZIP").st_mtim.tv_nsec);
  // Renaming another file into the download's place changes nothing there.
  tree.write("NEW", "other bytes");
  // The rename makes the name GAME.ZIP lead to another inode; the spool's name still leads to the
  // first one.
  fs::rename(tree.path("NEW"), tree.path("GAME.ZIP"));
  EXPECT_EQ(tree.read("spool/GAME.ZIP"), "game");
  host.handles.close(data.handle);
  host.handles.close(spool.handle);
}

// Where the file system cannot keep a file without a name, it has a hidden one
// until it is named or dropped.
TEST_F(PosixHostSpoolTest, WithoutUnnamedFilesAHiddenNameStandsInAndGoesAgain) {
  // Called directly, so that the hidden way is tested also where the file system can keep unnamed
  // files. The name is made of the process number and a count: the first file gets 0, and the
  // second, made while the first is there, gets 1.
  const int named = createUnderHiddenName(outb.handle);
  ASSERT_GE(named, 0);
  const std::string hidden = ".quild-" + std::to_string(::getpid()) + "-0";
  EXPECT_THAT(entries(), ElementsAre(hidden));
  const int second = createUnderHiddenName(outb.handle);
  ASSERT_GE(second, 0);
  EXPECT_THAT(entries(), ElementsAre(hidden, ".quild-" + std::to_string(::getpid()) + "-1"));
  ASSERT_EQ(::write(named, "tic", 3), 3);
  // The lasting name is given before the hidden one is removed, so the file has a name at every
  // moment in between.
  EXPECT_EQ(linkUnnamed(named, outb.handle, "QH000001.TIC"), 0);
  EXPECT_EQ(removeHiddenName(named), 0);
  ::close(named);
  EXPECT_EQ(removeHiddenName(second), 0);
  ::close(second);
  EXPECT_THAT(entries(), ElementsAre("QH000001.TIC"));
  EXPECT_EQ(tree.read("QH000001.TIC"), "tic");
  // A hidden name that now stands for another file is left alone.
  const int third = createUnderHiddenName(outb.handle);
  ASSERT_GE(third, 0);
  // third is still open while its name is removed and made anew, so its inode number cannot be
  // given to the new file, and the two can be told apart.
  fs::remove(tree.path(hidden));
  tree.write(hidden, "someone else's");
  EXPECT_EQ(removeHiddenName(third), 0);
  ::close(third);
  EXPECT_EQ(tree.read(hidden), "someone else's");
  // Left by a process that is gone, a hidden name goes; a running one's stays.
  pid_t gone = ::fork();
  // The child ends with _exit, so it runs none of the test program's exit handlers and prints none
  // of its buffered output. Once it is collected, its number belongs to no running process.
  if (gone == 0) ::_exit(0);
  ::waitpid(gone, nullptr, 0);
  const std::string stale = ".quild-" + std::to_string(gone) + "-0";
  tree.write(stale, "killed half-way");
  tree.mkdir(".quild-" + std::to_string(gone) + "-1");
  // Both the file and the folder named after the ended child are removed. The other hidden name
  // carries this process's number and stays, although its bytes are not ours.
  host.spooling.removeLeftovers(outb);
  EXPECT_THAT(entries(), ElementsAre(hidden, "QH000001.TIC"));
}

// A file that takes another's place: whoever reads the name sees the old
// one or the new one, whole, and only the file meant is ever put aside.
TEST_F(PosixHostSpoolTest, AFileReplacesOnlyTheFileItWasMadeFor) {
  // Here the calls take whole DOS names instead of a folder handle, and replaceFile also takes the
  // identity of the file it expects. It replaces only if the name still leads to that file, which
  // guards a listing that someone renewed in the meantime.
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
  // "the old listing" is 15 bytes, and CR and LF make 17. pread goes through the descriptor opened
  // before the replacement.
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
    // Each refusal is tried with both kinds of temporary file, since a hidden name has to be
    // cleared away after it and an unnamed file has not.
    for (const bool hiddenFirst : {false, true}) {
      const int part = hiddenFirst ? createUnderHiddenName(tree.path("up").string()) : host.spooling.createUnnamed("C:\\UP").handle;
      ASSERT_GE(part, 0);
      // The two refusals differ: FileExists when the name leads to a file other than the one
      // meant, FileNotFound when it leads to none. The part remains the caller's and has to be
      // discarded.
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
  // What is synced is the folder, so the file need not exist, but the folder must.
  EXPECT_EQ(host.spooling.syncFolderOf("C:\\UP\\NEW.BBS"), DosError::None) << "a name still to be made";
  EXPECT_EQ(host.spooling.syncFolderOf("C:\\GONE\\FILES.BBS"), DosError::PathNotFound);

  ::chmod(tree.path("up/FILES.BBS").c_str(), 0604);
  const OpenResult model = host.disk.open("C:\\UP\\FILES.BBS");
  const OpenResult made = host.spooling.createUnnamed("C:\\UP");
  ASSERT_EQ(model.error, DosError::None);
  ASSERT_EQ(made.error, DosError::None);
  // The model comes first, the file to change second. A mode of 0604 is telling, because a file
  // made under the test's mask would have no bits for others. The permissions are set before the
  // file has a name, so nobody sees it with different ones.
  EXPECT_EQ(host.handles.copyPermissions(model.handle, made.handle), DosError::None);
  EXPECT_EQ(host.spooling.nameFile(made.handle, "C:\\UP\\COPY.BBS"), DosError::None);
  EXPECT_EQ(modeOf("up/COPY.BBS"), 0604);
  EXPECT_EQ(host.handles.close(made.handle), DosError::None);
  EXPECT_EQ(host.handles.close(model.handle), DosError::None);
}

TEST_F(PosixHostSpoolTest, AppendingWritesAtTheEndWhereverItIsAndReadsAnywhere) {
  const OpenResult flow = host.spooling.openToAppend(outb, "00fa0002.flo", shared);
  ASSERT_EQ(flow.error, DosError::None);
  EXPECT_TRUE(flow.created);
  EXPECT_EQ(flow.size, 0u);
  EXPECT_EQ(modeOf("00fa0002.flo"), 0660u);
  EXPECT_EQ(writeAll(flow.handle, "/a\r\n"), DosError::None);
  append("00fa0002.flo", "~/b");
  EXPECT_EQ(writeAll(flow.handle, "/c\r\n"), DosError::None);
  std::array<char, 2> last{};
  // The file now holds "/a", CR, LF at 0 to 3, the other program's "~/b" at 4 to 6, and "/c", CR,
  // LF at 7 to 10. Offset 5 thus reads "/b", and offset 10 has a single byte left. The handle's
  // second write landed after the foreign bytes instead of over them.
  IoResult got = host.handles.readAt(flow.handle, 5, last);
  EXPECT_EQ(got.error, DosError::None);
  EXPECT_EQ(std::string(last.data(), got.count), "/b");
  got = host.handles.readAt(flow.handle, 10, last);
  EXPECT_EQ(std::string(last.data(), got.count), "\n") << "short at the end";
  // Cutting at 4 leaves just the first line, and the next write follows it directly with no gap,
  // as the end is looked up at each write.
  EXPECT_EQ(host.handles.truncate(flow.handle, 4), DosError::None);
  EXPECT_EQ(writeAll(flow.handle, "/d\r\n"), DosError::None);
  EXPECT_EQ(host.handles.close(flow.handle), DosError::None);
  EXPECT_EQ(tree.read("00fa0002.flo"), "/a\r\n/d\r\n");

  // An existing file in another case is that file, and keeps its mode.
  tree.write("00FA0003.FLO", "old");
  ::chmod(tree.path("00FA0003.FLO").c_str(), 0644);
  // The sharing applies only to a file made here; this one keeps 0644 instead of getting 0660.
  // created and size tell the caller which of the two happened.
  const OpenResult upper = host.spooling.openToAppend(outb, "00fa0003.flo", shared);
  ASSERT_EQ(upper.error, DosError::None);
  EXPECT_FALSE(upper.created);
  EXPECT_EQ(upper.size, 3u);
  EXPECT_EQ(host.handles.close(upper.handle), DosError::None);
  EXPECT_EQ(modeOf("00FA0003.FLO"), 0644u);
  EXPECT_THAT(entries(), ElementsAre("00FA0003.FLO", "00fa0002.flo"));
}

TEST_F(PosixHostSpoolTest, AppendingLockingAndReadingTakeOnlyOrdinaryFiles) {
  tree.write("secret", "outside bytes");
  fs::create_symlink(tree.path("secret"), tree.path("link.flo"));
  ASSERT_EQ(::mkfifo(tree.path("fifo.flo").c_str(), 0644), 0);
  tree.mkdir("folder.flo");
  tree.write("ro.flo", "kept");
  ::chmod(tree.path("ro.flo").c_str(), 0444);
  const auto started = std::chrono::steady_clock::now();
  for (const char* name : {"link.flo", "fifo.flo", "folder.flo", "ro.flo"}) {
    EXPECT_EQ(host.spooling.openToAppend(outb, name, shared).error, DosError::AccessDenied) << name;
    EXPECT_EQ(host.spooling.openLocked(outb, name, shared).error, DosError::AccessDenied) << name;
  }
  // ro.flo is left out because its mode allows reading. The other three are refused whichever way
  // they are opened.
  for (const char* name : {"link.flo", "fifo.flo", "folder.flo"}) {
    EXPECT_EQ(host.spooling.openToRead(outb, name).error, DosError::AccessDenied) << name;
  }
  EXPECT_EQ(host.spooling.openToRead(outb, "gone").error, DosError::FileNotFound);
  // Opening a FIFO normally waits for a program at its other end, and there is none here.
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5)) << "a FIFO must not block";
  EXPECT_EQ(tree.read("secret"), "outside bytes");
  EXPECT_EQ(tree.read("ro.flo"), "kept");
}

TEST_F(PosixHostSpoolTest, ALockedFileIsHeldOnceUntilClosedAndMayBeReplacedUnderTheLock) {
  const OpenResult first = host.spooling.openLocked(outb, "serial", shared);
  ASSERT_EQ(first.error, DosError::None);
  EXPECT_TRUE(first.created);
  // The lock belongs to the open file and not to the process, so a second open in this same
  // process is refused too, in any case of the name.
  EXPECT_EQ(host.spooling.openLocked(outb, "SERIAL", shared).error, DosError::SharingViolation);
  const OpenResult folder = host.disk.holdFolderOf(root + "/serial");
  ASSERT_EQ(folder.error, DosError::None) << "the folder's hold is another lock";
  EXPECT_EQ(host.handles.close(folder.handle), DosError::None);
  // The holder puts a new file in its place, and so lets go: the new one is
  // what the next holder locks, and reads.
  const OpenResult next = host.spooling.createUnnamed(outb, shared);
  EXPECT_EQ(writeAll(next.handle, "00002A\n"), DosError::None);
  EXPECT_EQ(host.spooling.replaceFile(next.handle, outb, "serial"), DosError::None);
  host.handles.close(next.handle);
  // first is still open and still holds its lock, but on the old inode, to which the name no
  // longer leads. The new file is free to be locked, and created is false because it was there
  // already.
  const OpenResult second = host.spooling.openLocked(outb, "serial", shared);
  ASSERT_EQ(second.error, DosError::None);
  EXPECT_FALSE(second.created);
  EXPECT_EQ(host.spooling.openLocked(outb, "serial", shared).error, DosError::SharingViolation);
  std::array<char, 16> bytes{};
  const IoResult got = host.handles.readAt(second.handle, 0, bytes);
  EXPECT_EQ(std::string(bytes.data(), got.count), "00002A\n");
  const int other = ::open(tree.path("serial").c_str(), O_RDONLY | O_CLOEXEC);
  // LOCK_NB makes the attempt fail at once instead of waiting for a holder in this same thread,
  // which would never let go.
  EXPECT_EQ(::flock(other, LOCK_EX | LOCK_NB), -1) << "the file the name leads to is the one locked";
  ::close(other);
  EXPECT_EQ(host.handles.close(first.handle), DosError::None);
  EXPECT_EQ(host.handles.close(second.handle), DosError::None);
}

TEST_F(PosixHostSpoolTest, AStaleFileGoesOnlyWhenItsBytesSaySoAndNobodyElseLooks) {
  tree.write("00fa0002.bsy", "note");
  std::string seen;
  // Makes a judge that notes the bytes it was shown and gives a fixed answer. stale is captured by
  // value because the outer call is over when the judge runs; seen is shared so the test can tell
  // whether the judge was asked at all.
  const auto staleIf = [&](bool stale) {
    return [&seen, stale](std::string_view note) {
      seen = note;
      return stale;
    };
  };
  // The judge says the note still holds, so the file stays and counts as existing.
  EXPECT_EQ(host.spooling.removeStale(outb, "00FA0002.BSY", staleIf(false)), DosError::FileExists);
  EXPECT_EQ(seen, "note");
  EXPECT_TRUE(tree.exists("00fa0002.bsy"));
  const int other = ::open(tree.path("00fa0002.bsy").c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_EQ(::flock(other, LOCK_EX), 0);
  seen.clear();
  // The judge would agree, but it is not even asked while another descriptor has the lock. Closing
  // that descriptor releases the lock, and the next attempt succeeds.
  EXPECT_EQ(host.spooling.removeStale(outb, "00fa0002.bsy", staleIf(true)), DosError::SharingViolation);
  EXPECT_EQ(seen, "") << "another process is at it";
  ::close(other);
  EXPECT_EQ(host.spooling.removeStale(outb, "00fa0002.bsy", staleIf(true)), DosError::None);
  EXPECT_FALSE(tree.exists("00fa0002.bsy"));
  EXPECT_EQ(host.spooling.removeStale(outb, "00fa0002.bsy", staleIf(true)), DosError::FileNotFound);
  fs::create_symlink(tree.path("secret"), tree.path("00fa0003.bsy"));
  EXPECT_EQ(host.spooling.removeStale(outb, "00fa0003.bsy", staleIf(true)), DosError::AccessDenied);
  EXPECT_TRUE(fs::is_symlink(tree.path("00fa0003.bsy")));
}

// Process numbers are used again, so a number alone does not identify a process. The start time
// beside it tells a later process of the same number apart, as started + 1 shows.
TEST_F(PosixHostSpoolTest, AProcessRunsWhileItsNumberHasTheSameStart) {
  const std::uint64_t started = processStartTime();
  EXPECT_GT(started, 0u);
  EXPECT_TRUE(host.spooling.processRuns(::getpid(), started));
  EXPECT_FALSE(host.spooling.processRuns(::getpid(), started + 1)) << "another process of the same number";
  const pid_t child = ::fork();
  if (child == 0) {
    ::pause();
    ::_exit(0);
  }
  const auto childStart = startTimeOf(child);
  ASSERT_TRUE(childStart);
  EXPECT_TRUE(host.spooling.processRuns(child, *childStart));
  ::kill(child, SIGKILL);
  // Ended but not yet collected, it runs no more.
  for (int wait = 0; wait < 500 && startTimeOf(child); ++wait) ::usleep(1000);
  EXPECT_FALSE(host.spooling.processRuns(child, *childStart));
  ::waitpid(child, nullptr, 0);
  EXPECT_FALSE(host.spooling.processRuns(child, *childStart));
  EXPECT_FALSE(host.spooling.processRuns(0, 0));
}

TEST_F(PosixHostSpoolTest, TheClockTheProcessAndAShortWait) {
  const std::int64_t before = std::time(nullptr);
  // The host's clock is read between two readings of the system's, so the check holds even when a
  // second passes in the middle.
  const std::int64_t now = host.clock.unixTime();
  EXPECT_LE(before, now);
  EXPECT_LE(now, std::time(nullptr));
  EXPECT_EQ(processId(), ::getpid());
  EXPECT_FALSE(hostName().empty());
  const auto started = std::chrono::steady_clock::now();
  host.clock.sleepFor(30);
  EXPECT_GE(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(30));
}

// In a child process of its own: a signal that comes while deferred waits
// until what the child made is gone, then ends it.
TEST_F(PosixHostSpoolTest, AnEndingSignalWaitsWhileDeferredAndThenEndsTheProgram) {
  // Each signal gets a child of its own, because the child is meant to die of it.
  for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
    SCOPED_TRACE(signal);
    int report[2];
    ASSERT_EQ(::pipe(report), 0);
    const pid_t child = ::fork();
    if (child == 0) {
      ::close(report[0]);
      // SIGQUIT writes a core file by default; a limit of 0 keeps it from appearing.
      const rlimit noCore{0, 0};
      ::setrlimit(RLIMIT_CORE, &noCore);
      PosixHost own{{}};
      // From here the signal is only noted. The kill below therefore returns, and the child goes
      // on to make its flag and remove it.
      own.signals.holdEndingSignals(Held::EveryEndingSignal);
      const char before = own.signals.heldSignal() != 0 ? 'y' : 'n';
      ::kill(::getpid(), signal);
      const char after = own.signals.heldSignal() != 0 ? 'y' : 'n';
      const SpoolFolder folder = own.spooling.openFolder(root);
      const OpenResult flag = own.spooling.createExclusive(folder, "flag.bsy", shared);
      const char made = flag.error == DosError::None ? 'm' : '-';
      own.handles.close(flag.handle);
      own.spooling.removeFile(folder, "flag.bsy");
      // The expected "nym" reads: no signal held before, one held after, flag made. It is written
      // before the release, as the child does not survive what follows.
      const char note[] = {before, after, made};
      (void)!::write(report[1], note, sizeof note);
      // The release returns the signal that was held, or 0. Ending by that same signal lets the
      // parent see the true cause; should it not end the child, the exit below gives a status the
      // parent rejects.
      if (const int kept = own.signals.releaseEndingSignals(); kept != 0) own.signals.endBySignal(kept);
      ::_exit(0);
    }
    ::close(report[1]);
    std::array<char, 8> note{};
    // The parent has closed its own writing end, so if the child dies without a word this returns
    // 0 instead of waiting forever.
    const ssize_t got = ::read(report[0], note.data(), note.size());
    ::close(report[0]);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // read gives -1 on failure, which as an unsigned length would be enormous; max turns it into
    // an empty string.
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
  // The board's descriptor is taken before the replacement, so its later writes go into the old
  // inode, which by then has no name.
  const int board = ::open(tree.path("FILES.BBS").c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
  ASSERT_GE(board, 0);
  const OpenResult replacement = host.spooling.createUnnamed(root);
  ASSERT_EQ(replacement.error, DosError::None);
  EXPECT_EQ(writeAll(replacement.handle, "A.ZIP a\r\nB.ZIP b\r\n"), DosError::None);
  EXPECT_EQ(host.spooling.replaceFile(replacement.handle, root + "/files.bbs", current.id), DosError::None);
  EXPECT_EQ(::write(board, "C.ZIP c\r\n", 9), 9);
  // This append opens the file by name and so reaches the new one at once. That is why E stands
  // before C in the result: it was there before anything was carried over.
  append("FILES.BBS", "E.ZIP e\r\n");
  // The board writes once more a moment later, and only then closes.
  std::thread late([board] {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(::write(board, "D.ZIP d\r\n", 9), 9);
    ::close(board);
  });
  // 9 is the length of the old file when the replacement was made ("A.ZIP a", CR, LF), so only
  // what came after it is taken over. D is written 100 ms later and must still arrive, so the call
  // may not finish before the board has closed its descriptor.
  EXPECT_EQ(host.spooling.carryOver(current.handle, 9, replacement.handle), DosError::None);
  late.join();
  EXPECT_EQ(tree.read("FILES.BBS"), "A.ZIP a\r\nB.ZIP b\r\nE.ZIP e\r\nC.ZIP c\r\nD.ZIP d\r\n");
  append("FILES.BBS", "F.ZIP f\r\n");
  EXPECT_EQ(writeAll(replacement.handle, "G.ZIP g\r\n"), DosError::None) << "at the end, wherever that is";
  EXPECT_EQ(tree.read("FILES.BBS"), "A.ZIP a\r\nB.ZIP b\r\nE.ZIP e\r\nC.ZIP c\r\nD.ZIP d\r\nF.ZIP f\r\nG.ZIP g\r\n");
  // The old file ends at 27, three lines of 9 bytes for A, C and D. Starting there finds nothing,
  // and the last check shows that no line was added twice.
  EXPECT_EQ(host.spooling.carryOver(current.handle, 27, replacement.handle), DosError::None) << "nothing more";
  EXPECT_EQ(host.handles.close(replacement.handle), DosError::None);
  EXPECT_EQ(host.handles.close(current.handle), DosError::None);
  EXPECT_THAT(entries(), ElementsAre("FILES.BBS"));
  EXPECT_EQ(tree.read("FILES.BBS"), "A.ZIP a\r\nB.ZIP b\r\nE.ZIP e\r\nC.ZIP c\r\nD.ZIP d\r\nF.ZIP f\r\nG.ZIP g\r\n");
}

}  // namespace
}  // namespace quild::platform
