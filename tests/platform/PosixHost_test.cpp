/*
 * Runs a PosixHost against a real temporary folder that stands as drive C, and checks what its
 * disk and handle services do with DOS names there. A test lays out files through the tree, asks
 * the host by DOS name, and then looks at the tree again, so that both the returned error and the
 * state left on the disk are compared. Handles from the disk service are read, written and closed
 * through the handle service. The second fixture adds a fixed set of names for wildcard searches.
 * Several cases rest on Linux itself: /dev/full, /proc, FIFOs, renameat2 and a forked child with
 * another user id.
 */
#include "platform/PosixHost.h"

#include <fcntl.h>
#include <gmock/gmock.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/ProcessStart.h"
#include "support/TempTree.h"

namespace quild::platform {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

class PosixHostTest : public ::testing::Test {
 protected:
  // Everything the handle delivers until its end.
  std::string readAll(int handle) {
    // The loop stops at the first read that delivers nothing or fails. A failed read is noted as a
    // test failure by the expectation, and what came before it is still returned.
    std::string all;
    std::array<char, 512> buffer;
    for (;;) {
      const IoResult got = host.handles.read(handle, buffer);
      EXPECT_EQ(got.error, DosError::None);
      if (got.error != DosError::None || got.count == 0) return all;
      all.append(buffer.data(), got.count);
    }
  }

  // The content of the DOS file `name`, or a mark for a refused open.
  std::string contentOf(std::string_view name) {
    // A refused open gives a mark instead of an assertion, so that a comparison in the test shows
    // the refusal next to the content it wanted.
    const OpenResult opened = host.disk.open(name);
    if (opened.error != DosError::None) return "<refused>";
    std::string all = readAll(opened.handle);
    EXPECT_EQ(host.handles.close(opened.handle), DosError::None);
    return all;
  }

  // Goes through createNew, so an ordinary file of that name is emptied first. Returns the error
  // of the open or of the close; a short write shows only as a failed expectation.
  DosError put(std::string_view name, std::string_view bytes) {
    const OpenResult opened = host.disk.createNew(name);
    if (opened.error != DosError::None) return opened.error;
    EXPECT_EQ(host.handles.write(opened.handle, bytes).count, bytes.size());
    return host.handles.close(opened.handle);
  }

  // Lists one level only, folders and links included, with the spelling the disk has.
  std::vector<std::string> entries(std::string_view folder = "") const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(tree.path(folder))) {
      names.push_back(entry.path().filename().string());
    }
    // A directory iterator promises no order. Sorting by bytes puts capitals before small letters,
    // which the expected lists must follow: "NEW.BAT" comes before "a.bat".
    std::sort(names.begin(), names.end());
    return names;
  }

  // Takes a path in the tree, not a DOS name. A mode with the owner's write bit, such as 0644,
  // makes the file writable again.
  void makeReadOnly(std::string_view relative, mode_t mode = 0444) { ::chmod(tree.path(relative).c_str(), mode); }

  // Must stay declared before the host: members are initialised in this order and the host's drive
  // setting is built from the tree's root. Destruction runs the other way, so the host goes first.
  test::TempTree tree;
  PosixHost host{{"QUILD_DRIVE_C=" + tree.root().string()}};
};

TEST_F(PosixHostTest, FilesAreReadByteForByte) {
  // The length is given because the text holds a zero byte, at which a plain literal would end.
  // The eight bytes are abc, CR, LF, 0x1a, 0 and z: neither the line end nor the DOS end-of-file
  // character may change what is read.
  tree.write("opus/upload/files.bbs", std::string("abc\r\n\x1a\0z", 8));
  EXPECT_EQ(contentOf("C:\\OPUS\\UPLOAD\\FILES.BBS"), std::string("abc\r\n\x1a\0z", 8));
  const OpenResult opened = host.disk.open("c:/opus/upload/files.bbs");
  ASSERT_EQ(opened.error, DosError::None);
  EXPECT_FALSE(opened.isDevice);
  EXPECT_EQ(opened.size, 8u);
  // The path reported is the host's, in the disk's own small letters, although the name asked for
  // began with another form of the drive.
  EXPECT_EQ(opened.path, tree.path("opus/upload/files.bbs").string());
  // A buffer smaller than the file bounds the read: 3 of the 8 bytes arrive, and that is no error.
  std::array<char, 3> small;
  EXPECT_EQ(host.handles.read(opened.handle, small).count, 3u);
  EXPECT_EQ(std::string(small.data(), 3), "abc");
  EXPECT_EQ(host.handles.close(opened.handle), DosError::None);
}

TEST_F(PosixHostTest, ANewFileIsMadeEmptyAndPrivateInPlaceOfAnOrdinaryOne) {
  tree.mkdir("opus/upload");
  // The old content is longer than the 11 new bytes, so a file written over without being emptied
  // would show its old tail.
  tree.write("opus/upload/dohatch.bat", "an old batch file, longer than the new one");
  EXPECT_EQ(put("C:\\Opus\\Upload\\DOHATCH.BAT", "@ECHO OFF\r\n"), DosError::None);
  EXPECT_THAT(entries("opus/upload"), ElementsAre("dohatch.bat")) << "no second spelling beside the first";
  EXPECT_EQ(tree.read("opus/upload/dohatch.bat"), "@ECHO OFF\r\n");
  // With no file of any spelling there, the new one takes its name as written, in capitals.
  EXPECT_EQ(put("C:\\NEW.BAT", "x"), DosError::None);
  EXPECT_EQ(tree.read("NEW.BAT"), "x");
  struct stat made;
  ASSERT_EQ(::stat(tree.path("NEW.BAT").c_str(), &made), 0);
  EXPECT_EQ(made.st_mode & 0777, 0600u);
}

TEST_F(PosixHostTest, MissingFilesFoldersAndDrives) {
  tree.write("here.txt", "x");
  // Each row fails at a different step: the last part of the name, a folder that does not exist, a
  // file standing where a folder is needed, and a drive that was not set up.
  const struct {
    const char* name;
    DosError error;
  } cases[] = {
      {"C:\\GONE.TXT", DosError::FileNotFound},
      {"C:\\GONE\\X.TXT", DosError::PathNotFound},
      {"C:\\HERE.TXT\\X.TXT", DosError::PathNotFound},
      {"Q:\\X.TXT", DosError::InvalidDrive},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(host.disk.open(c.name).error, c.error) << c.name;
    EXPECT_EQ(host.disk.remove(c.name), c.error) << c.name;
    EXPECT_EQ(host.disk.inspect(c.name, false).error, c.error) << c.name;
    EXPECT_EQ(host.disk.permissions(c.name).error, c.error) << c.name;
    // Only the first row is left out: its folder exists, so creating GONE.TXT would succeed and
    // break the check of the entries at the end.
    if (c.error != DosError::FileNotFound) {
      EXPECT_EQ(host.disk.createNew(c.name).error, c.error) << c.name;
      EXPECT_EQ(host.disk.openOutput(c.name, false).error, c.error) << c.name;
    }
  }
  EXPECT_THAT(entries(), ElementsAre("here.txt"));
}

TEST_F(PosixHostTest, AFileWithoutItsOwnersWriteBitIsReadOnlyEvenToRoot) {
  // None of these modes has the owner's write bit, 0200. In 0466 the group and others may write,
  // which must not count; in 0555 the execute bits must not either. The system lets root write
  // despite the mode, so the refusal has to come from looking at the mode.
  for (const mode_t mode : {0444, 0555, 0466}) {
    tree.write("ro.bbs", "kept");
    makeReadOnly("ro.bbs", mode);
    EXPECT_EQ(contentOf("C:\\RO.BBS"), "kept") << std::oct << mode;
    EXPECT_TRUE(host.disk.inspect("C:\\RO.BBS", false).readOnly) << std::oct << mode;
    EXPECT_EQ(host.disk.createNew("C:\\RO.BBS").error, DosError::AccessDenied) << std::oct << mode;
    EXPECT_EQ(host.disk.openOutput("C:\\RO.BBS", true).error, DosError::AccessDenied) << std::oct << mode;
    EXPECT_EQ(host.disk.remove("C:\\ro.bbs"), DosError::AccessDenied) << std::oct << mode;
    EXPECT_EQ(tree.read("ro.bbs"), "kept") << std::oct << mode;
    // The write bit comes back so that the next round can fill the file again, and so that the
    // deletion after the loop finds it writable.
    makeReadOnly("ro.bbs", 0644);
  }
  EXPECT_EQ(host.disk.remove("C:\\RO.BBS"), DosError::None);
  EXPECT_FALSE(tree.exists("ro.bbs"));
}

// What a user other than root may do, as the system decides: as root the
// test asks as the user nobody, in a child process, whom only the others'
// bits let in; as anyone else it asks as that user, the owner.
TEST_F(PosixHostTest, PermissionsSayWhatThisProcessMayDoAndChangeNothing) {
  // The modes below give owner, group and others the same bits on each entry, so the expected
  // answers hold whichever user asks. The root of the tree gets 0755 to let a user with only the
  // others' bits reach the entries.
  tree.write("open.txt", "x");
  tree.write("none.txt", "x");
  tree.mkdir("shared");
  ::chmod(tree.root().c_str(), 0755);
  ::chmod(tree.path("open.txt").c_str(), 0666);
  ::chmod(tree.path("none.txt").c_str(), 0);
  ::chmod(tree.path("shared").c_str(), 0555);
  // The target is relative and is resolved from the folder that holds the link.
  ASSERT_EQ(::symlink("shared", tree.path("link").c_str()), 0);

  const Permissions file = host.disk.permissions("C:\\OPEN.TXT");
  EXPECT_EQ(file.error, DosError::None);
  EXPECT_EQ(file.kind, FileKind::File);
  EXPECT_EQ(file.path, tree.path("open.txt").string());
  EXPECT_EQ(file.mode, 0666u);
  EXPECT_EQ(file.group, ::getegid());
  // A group id need not have an entry in the group database. getgrgid then gives null, and the
  // name expected is the id in decimal.
  const group* own = ::getgrgid(::getegid());
  EXPECT_EQ(file.groupName, own ? std::string(own->gr_name) : std::to_string(::getegid()));
  const Permissions link = host.disk.permissions("C:\\LINK");
  EXPECT_EQ(link.kind, FileKind::Folder) << "a link is followed";
  EXPECT_EQ(link.mode, 0555u);

  // The child's findings come back through this pipe, since an expectation that failed in the
  // child would not be counted in the parent.
  int report[2];
  ASSERT_EQ(::pipe(report), 0);
  const bool root = ::geteuid() == 0;
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(report[0]);
    // The order matters: once setuid has given up root, the process may no longer change its
    // groups. If a step fails, the child leaves without a note, and the parent's comparison with
    // the expected text fails.
    if (root && (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(1);
    // Asked after the switch, so it must name the new user. When the test does not run as root the
    // name is not known beforehand, and a dash stands for it.
    std::string note = root ? processUserName() : "-";
    for (const char* name : {"C:\\OPEN.TXT", "C:\\NONE.TXT", "C:\\SHARED", "C:\\LINK"}) {
      const Permissions found = host.disk.permissions(name);
      // Each entry adds a space and three letters: mode 0666 gives "rw-", mode 0 gives "---", and
      // the folder with 0555 gives "r-x", both directly and through the link.
      note +=
          std::string(" ") + (found.mayRead ? 'r' : '-') + (found.mayWrite ? 'w' : '-') + (found.maySearch ? 'x' : '-');
    }
    (void)!::write(report[1], note.data(), note.size());
    ::_exit(0);
  }
  ::close(report[1]);
  std::array<char, 64> note{};
  // One read is enough: the note is written in one piece and is at most 22 bytes long. The parent
  // has closed its own writing end, so a child that wrote nothing gives an end of file here
  // instead of a wait.
  const ssize_t got = ::read(report[0], note.data(), note.size());
  ::close(report[0]);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  // A failed read returns -1, which is raised to 0 so that it becomes an empty text and not a huge
  // length.
  EXPECT_EQ(std::string(note.data(), static_cast<std::size_t>(std::max<ssize_t>(got, 0))),
            std::string(root ? "nobody" : "-") + " rw- --- r-x r-x");
  EXPECT_EQ(tree.read("open.txt"), "x");
  EXPECT_THAT(entries(), ElementsAre("link", "none.txt", "open.txt", "shared"));
}

TEST_F(PosixHostTest, AFolderIsNoFile) {
  tree.mkdir("upload");
  EXPECT_EQ(host.disk.open("C:\\UPLOAD").error, DosError::AccessDenied);
  EXPECT_EQ(host.disk.createNew("C:\\UPLOAD").error, DosError::AccessDenied);
  EXPECT_EQ(host.disk.openOutput("C:\\UPLOAD", false).error, DosError::AccessDenied);
  EXPECT_EQ(host.disk.remove("C:\\UPLOAD"), DosError::AccessDenied);
  // The root of a drive has no last name to look up, yet is refused like any other folder.
  EXPECT_EQ(host.disk.open("C:\\").error, DosError::AccessDenied);
  // Looking at a folder is allowed and tells its kind; only the services that want a file refuse
  // it.
  EXPECT_EQ(host.disk.inspect("C:\\UPLOAD", false).kind, FileKind::Folder);
  EXPECT_TRUE(std::filesystem::is_directory(tree.path("upload")));
}

// Names others can put things at: an open checks what it opened, and never
// follows a link at the end of the name.
TEST_F(PosixHostTest, LinksFifosAndDevicesByTheirPathAreNoFiles) {
  tree.write("secret", "outside bytes");
  std::filesystem::create_symlink(tree.path("secret"), tree.path("link.zip"));
  // A process may read its own environ file, so a refusal here is due to the link and not to
  // missing rights.
  std::filesystem::create_symlink("/proc/self/environ", tree.path("env.txt"));
  // No program has the other end open, so an ordinary blocking open of this FIFO would wait for
  // one.
  ASSERT_EQ(::mkfifo(tree.path("fifo.zip").c_str(), 0644), 0);
  const auto started = std::chrono::steady_clock::now();
  for (const char* name : {"C:\\LINK.ZIP", "C:\\ENV.TXT", "C:\\FIFO.ZIP", "/dev/zero", "/dev/urandom"}) {
    // The last two names are host paths that lead straight to character devices. They can be
    // opened by anyone and have no end, so the kind of file must decide.
    EXPECT_EQ(host.disk.open(name).error, DosError::AccessDenied) << name;
  }
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5)) << "a FIFO must not block";
  // Made new, the batch file never writes through a link or into a FIFO.
  for (const char* name : {"C:\\LINK.ZIP", "C:\\FIFO.ZIP"}) {
    EXPECT_EQ(host.disk.createNew(name).error, DosError::AccessDenied) << name;
    EXPECT_EQ(host.disk.openOutput(name, false).error, DosError::AccessDenied) << name;
  }
  EXPECT_EQ(tree.read("secret"), "outside bytes");
  // The second argument says whether a link at the end of the name is followed: false describes
  // the link itself, true the file it leads to.
  EXPECT_EQ(host.disk.inspect("C:\\LINK.ZIP", false).kind, FileKind::Link);
  EXPECT_EQ(host.disk.inspect("C:\\LINK.ZIP", true).kind, FileKind::File);
  EXPECT_EQ(host.disk.inspect("C:\\FIFO.ZIP", false).kind, FileKind::Other);
  // A deletion takes the link away and leaves what it points at.
  EXPECT_EQ(host.disk.remove("C:\\LINK.ZIP"), DosError::None);
  EXPECT_FALSE(std::filesystem::is_symlink(tree.path("link.zip")));
  EXPECT_EQ(tree.read("secret"), "outside bytes");
}

// An administrator's file may be a link to where it is kept: the link is
// followed, but what it leads to must still be an ordinary file, and who owns
// it and its mode are the opened file's, never the link's.
TEST_F(PosixHostTest, AnAdministratorsFileIsOpenedThroughALink) {
  tree.write("etc/hatch.cfg", "ADDRESS 2:250/1\n");
  ::chmod(tree.path("etc/hatch.cfg").c_str(), 0640);
  // The links below cover the other ends a link can have: a folder, a FIFO and a name that does
  // not exist.
  std::filesystem::create_symlink("etc/hatch.cfg", tree.path("hatch.cfg"));
  std::filesystem::create_symlink("etc", tree.path("folder.cfg"));
  ASSERT_EQ(::mkfifo(tree.path("fifo.cfg").c_str(), 0600), 0);
  std::filesystem::create_symlink("fifo.cfg", tree.path("tofifo.cfg"));
  std::filesystem::create_symlink("nowhere", tree.path("dangling.cfg"));
  const OpenResult opened = host.disk.openFollowingLink("C:\\HATCH.CFG");
  ASSERT_EQ(opened.error, DosError::None);
  EXPECT_EQ(readAll(opened.handle), "ADDRESS 2:250/1\n");
  EXPECT_EQ(host.handles.close(opened.handle), DosError::None);
  struct stat info {};
  ASSERT_EQ(::stat(tree.path("etc/hatch.cfg").c_str(), &info), 0);
  // A symbolic link on Linux has mode 0777 of its own, so 0640 can only come from the target.
  EXPECT_EQ(opened.mode, 0640u);
  EXPECT_EQ(opened.owner, info.st_uid);
  EXPECT_EQ(opened.group, info.st_gid);
  EXPECT_EQ(host.disk.open("C:\\HATCH.CFG").error, DosError::AccessDenied) << "a plain open follows no link";
  const auto started = std::chrono::steady_clock::now();
  // NUL is refused here, although a plain open accepts it as a device: this call wants an ordinary
  // file, whether reached directly or through a link.
  for (const char* name : {"C:\\FOLDER.CFG", "C:\\FIFO.CFG", "C:\\TOFIFO.CFG", "C:\\NUL", "/dev/zero"}) {
    EXPECT_EQ(host.disk.openFollowingLink(name).error, DosError::AccessDenied) << name;
  }
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5)) << "a FIFO must not block";
  // A link to nothing gives the same answer as no link at all.
  EXPECT_EQ(host.disk.openFollowingLink("C:\\DANGLING.CFG").error, DosError::FileNotFound);
  EXPECT_EQ(host.disk.openFollowingLink("C:\\NONE.CFG").error, DosError::FileNotFound);
}

TEST_F(PosixHostTest, WildcardNamesAreRefusedEvenWhenSuchAFileExists) {
  // The host allows * and ? in file names, so these files exist exactly as asked for. They must
  // still not be opened or deleted by such a name, nor may the pattern pick another file.
  tree.write("a*.txt", "x");
  tree.write("b?.txt", "x");
  for (const char* name : {"C:\\A*.TXT", "C:\\a*.txt", "C:\\B?.TXT", "C:\\*.*"}) {
    EXPECT_EQ(host.disk.open(name).error, DosError::FileNotFound) << name;
    EXPECT_EQ(host.disk.remove(name), DosError::FileNotFound) << name;
  }
  EXPECT_THAT(entries(), ElementsAre("a*.txt", "b?.txt"));
  EXPECT_EQ(tree.read("a*.txt"), "x");
}

TEST_F(PosixHostTest, NulTakesEverythingAndGivesNothing) {
  // The device is known by its name alone: without a drive, with an extension, and in a folder
  // that does not exist here.
  for (const char* name : {"NUL", "C:\\NUL.TXT", "c:\\opus\\nul"}) {
    const OpenResult reading = host.disk.open(name);
    ASSERT_EQ(reading.error, DosError::None) << name;
    EXPECT_TRUE(reading.isDevice) << name;
    EXPECT_EQ(readAll(reading.handle), "") << name;
    EXPECT_EQ(host.handles.close(reading.handle), DosError::None);
    // Both opens happen while the list is built, before the first round, so two handles to the
    // device are open at once. Each round closes its own.
    for (const OpenResult& writing : {host.disk.createNew(name), host.disk.openOutput(name, true)}) {
      ASSERT_EQ(writing.error, DosError::None) << name;
      EXPECT_TRUE(writing.isDevice) << name;
      // The count must be the full 3 although nothing is kept, since a smaller one would mean a
      // full disk to the caller.
      EXPECT_EQ(host.handles.write(writing.handle, "abc").count, 3u) << name;
      EXPECT_EQ(host.handles.close(writing.handle), DosError::None);
    }
    EXPECT_EQ(host.disk.remove(name), DosError::AccessDenied) << name;
    EXPECT_EQ(host.disk.inspect(name, false).kind, FileKind::Device) << name;
  }
  // None of the opens for writing may have left a file called nul on the disk.
  EXPECT_THAT(entries(), IsEmpty());
}

TEST_F(PosixHostTest, OtherDosDeviceNamesAreOrdinaryFiles) {
  for (const char* name : {"PRN", "AUX", "COM1", "LPT1"}) {
    // Each file holds its own name, so content that went to the wrong one would show.
    EXPECT_EQ(put(std::string("C:\\") + name, name), DosError::None) << name;
    EXPECT_EQ(tree.read(name), name);
  }
}

TEST_F(PosixHostTest, AWriteOnAFullDiskStopsShortWithoutAnError) {
  // Every write to /dev/full fails for want of space. The handle is a plain file descriptor, so
  // one opened here can be given to the host directly.
  const int full = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
  ASSERT_GE(full, 0);
  const IoResult written = host.handles.write(full, "abc");
  // A full disk is told by the count alone, as DOS does it: 0 of 3 bytes written and no error. A
  // caller has to compare the count with what it asked for.
  EXPECT_EQ(written.error, DosError::None);
  EXPECT_EQ(written.count, 0u);
  ::close(full);
}

TEST_F(PosixHostTest, OutputIsMadeReplacedOrAppendedTo) {
  // The assertion leaves only this lambda, not the test; it needs a function without a return
  // value.
  const auto written = [&](const char* name, bool append, std::string_view bytes) {
    const OpenResult out = host.disk.openOutput(name, append);
    ASSERT_EQ(out.error, DosError::None) << name;
    EXPECT_EQ(host.handles.write(out.handle, bytes).count, bytes.size());
    EXPECT_EQ(host.handles.close(out.handle), DosError::None);
  };
  // Appending to a file that does not exist makes it, and the spelling of this first name stays:
  // the later calls in other cases find the same file.
  written("C:\\HATCH.LOG", true, "one\n");
  written("c:\\hatch.log", true, "two\n");
  EXPECT_EQ(tree.read("HATCH.LOG"), "one\ntwo\n");
  written("C:\\Hatch.Log", false, "new\n");
  EXPECT_EQ(tree.read("HATCH.LOG"), "new\n");
  EXPECT_THAT(entries(), ElementsAre("HATCH.LOG"));
}

TEST_F(PosixHostTest, AFileIsTheSameWhateverNameLeadsToIt) {
  tree.write("up/game.zip", "x");
  const FileInfo one = host.disk.inspect("C:\\UP\\GAME.ZIP", false);
  const FileInfo two = host.disk.inspect("c:/up/game.zip", false);
  ASSERT_EQ(one.error, DosError::None);
  EXPECT_EQ(one.kind, FileKind::File);
  // The ids are compared because paths and spellings can differ for one file. The id from an open
  // must agree with the one from inspect, so that a file already open can be recognised.
  EXPECT_EQ(one.id, two.id);
  EXPECT_EQ(one.path, tree.path("up/game.zip").string());
  const OpenResult opened = host.disk.open("C:\\UP\\GAME.ZIP");
  EXPECT_EQ(opened.id, one.id);
  host.handles.close(opened.handle);
  // Same folder, size and content, but another file, so the id must differ.
  tree.write("up/other.zip", "x");
  EXPECT_NE(host.disk.inspect("C:\\UP\\OTHER.ZIP", false).id, one.id);
}

TEST_F(PosixHostTest, AHeldFolderIsHeldOnceUntilLetGo) {
  tree.write("DOHATCH.BAT", "");
  const OpenResult held = host.disk.holdFolderOf("C:\\DOHATCH.BAT");
  ASSERT_EQ(held.error, DosError::None);
  // A second host on the same folder plays the other program. The hold keeps it out even though
  // both live in one process.
  PosixHost other({"QUILD_DRIVE_C=" + tree.root().string()});
  // The folder is what is held, not the file named: another name in it, of a file that does not
  // exist, is refused as well.
  EXPECT_EQ(other.disk.holdFolderOf("C:\\OTHER.BAT").error, DosError::SharingViolation);
  // Closing the handle is what lets the folder go; the other host can take it at once.
  EXPECT_EQ(host.handles.close(held.handle), DosError::None);
  const OpenResult again = other.disk.holdFolderOf("C:\\dohatch.bat");
  EXPECT_EQ(again.error, DosError::None);
  other.handles.close(again.handle);
  EXPECT_EQ(host.disk.holdFolderOf("C:\\NOWHERE\\X.BAT").error, DosError::PathNotFound);
}

TEST_F(PosixHostTest, ChangingTheFolderChangesTheCurrentDirectory) {
  tree.mkdir("opus/upload");
  // The current directory belongs to the whole process, so it is put back at the end for the tests
  // that run after this one.
  const auto saved = std::filesystem::current_path();
  EXPECT_EQ(host.disk.changeDirectory("C:\\OPUS\\UPLOAD"), DosError::None);
  EXPECT_EQ(std::filesystem::current_path(), tree.path("opus/upload"));
  // The answer has neither the drive nor a leading backslash, and is in capitals although the disk
  // has small letters.
  EXPECT_EQ(host.disk.currentDirectory('C'), "OPUS\\UPLOAD");
  EXPECT_EQ(host.disk.changeDirectory(".."), DosError::None);
  EXPECT_EQ(host.disk.currentDirectory('C'), "OPUS");
  // A missing last folder is FileNotFound here, not PathNotFound.
  EXPECT_EQ(host.disk.changeDirectory("C:\\NONE"), DosError::FileNotFound);
  EXPECT_EQ(host.disk.changeDirectory("Q:\\"), DosError::InvalidDrive);
  std::filesystem::current_path(saved);
}

// The folders a name leads through are held open from one name to the next;
// another program that renames, removes, exchanges or replaces one of them
// meanwhile is seen at the very next name, in every service that takes one.
TEST_F(PosixHostTest, AFolderAnotherProgramPutInPlaceOfOneAlreadyFoundIsTheOneUsed) {
  namespace fs = std::filesystem;
  const std::string listing = "C:\\OPUS\\UPLOAD\\FILES.BBS";
  // Moves the folder aside under a name ending in the new content, such as opus/upload.second, and
  // then builds opus/upload afresh with a listing that holds this content. The old folder still
  // exists with its old files, so a host that kept using it would deliver the earlier text.
  const auto replaceFolder = [&](std::string_view folder, std::string_view content) {
    fs::rename(tree.path(folder), tree.path(std::string(folder) + "." + std::string(content)));
    tree.write("opus/upload/files.bbs", content);
  };
  // The same file by its host path, to show that both ways of naming it notice the change.
  const std::string byHostPath = tree.path("opus/upload/files.bbs").string();
  tree.write("opus/upload/files.bbs", "first");
  EXPECT_EQ(contentOf(listing), "first");
  EXPECT_EQ(contentOf(byHostPath), "first");
  replaceFolder("opus/upload", "second");
  EXPECT_EQ(contentOf(listing), "second");
  EXPECT_EQ(contentOf(byHostPath), "second");
  // This time the parent is replaced, so every folder below it is a new one too.
  replaceFolder("opus", "third");
  EXPECT_EQ(contentOf(listing), "third");
  EXPECT_EQ(contentOf(byHostPath), "third");
  // Another spelling of the folder: the one as written comes first.
  tree.write("OPUS/UPLOAD/FILES.BBS", "as written");
  EXPECT_EQ(contentOf(listing), "as written");
  EXPECT_EQ(contentOf("C:\\opus\\upload\\files.bbs"), "third");
  // With the capital spelling gone, the listing's name leads to the small one again, on which the
  // steps below rely.
  fs::remove_all(tree.path("OPUS"));
  // Exchanged with another folder in one step.
  tree.write("opus/other/files.bbs", "exchanged");
  // Both names exist throughout the exchange, so there is no moment at which a missing folder
  // could give the change away.
  ASSERT_EQ(::renameat2(AT_FDCWD, tree.path("opus/upload").c_str(), AT_FDCWD, tree.path("opus/other").c_str(),
                        RENAME_EXCHANGE), 0);
  EXPECT_EQ(contentOf(listing), "exchanged");
  // A link that leads elsewhere now.
  tree.write("elsewhere/a/files.bbs", "through a");
  tree.write("elsewhere/b/files.bbs", "through b");
  fs::remove_all(tree.path("opus/upload"));
  // A link in the middle of a name is followed, unlike one at its end. Only its target changes
  // below.
  fs::create_directory_symlink(tree.path("elsewhere/a"), tree.path("opus/upload"));
  EXPECT_EQ(contentOf(listing), "through a");
  fs::remove(tree.path("opus/upload"));
  fs::create_directory_symlink(tree.path("elsewhere/b"), tree.path("opus/upload"));
  EXPECT_EQ(contentOf(listing), "through b");
  // Made, copied into, deleted from and held: always the folder there now.
  fs::remove(tree.path("opus/upload"));
  tree.mkdir("opus/upload");
  EXPECT_EQ(put("C:\\OPUS\\UPLOAD\\NEW.TXT", "made"), DosError::None);
  EXPECT_EQ(tree.read("opus/upload/NEW.TXT"), "made");
  replaceFolder("opus/upload", "fourth");
  // The small spelling exists already, so the copy must replace this file and not add NEW.TXT
  // beside it.
  tree.write("opus/upload/new.txt", "to replace");
  const OpenResult source = host.disk.open(listing);
  ASSERT_EQ(source.error, DosError::None);
  EXPECT_EQ(host.disk.copy(source.handle, "C:\\OPUS\\UPLOAD\\NEW.TXT", {}).failure, CopyFailure::None);
  host.handles.close(source.handle);
  EXPECT_EQ(tree.read("opus/upload/new.txt"), "fourth");
  // The folder moved aside still has the file made in it earlier: the copy did not go there.
  EXPECT_EQ(tree.read("opus/upload.fourth/NEW.TXT"), "made");
  replaceFolder("opus/upload", "fifth");
  tree.write("opus/upload/new.txt", "to delete");
  EXPECT_EQ(host.disk.remove("C:\\OPUS\\UPLOAD\\NEW.TXT"), DosError::None);
  EXPECT_FALSE(tree.exists("opus/upload/new.txt"));
  // Likewise the deletion took the file from the new folder and left the copy in the one moved
  // aside.
  EXPECT_EQ(tree.read("opus/upload.fifth/new.txt"), "fourth");
  replaceFolder("opus/upload", "sixth");
  const OpenResult held = host.disk.holdFolderOf(listing);
  ASSERT_EQ(held.error, DosError::None);
  struct stat heldFolder, there;
  ASSERT_EQ(::fstat(held.handle, &heldFolder), 0);
  ASSERT_EQ(::stat(tree.path("opus/upload").c_str(), &there), 0);
  // The handle of a held folder is a descriptor of the folder itself, so its inode tells whether
  // the new folder is held or the one moved aside.
  EXPECT_EQ(heldFolder.st_ino, there.st_ino);
  host.handles.close(held.handle);
  // A file in its place, or nothing: no folder of that name.
  fs::remove_all(tree.path("opus/upload"));
  tree.write("opus/upload", "a file");
  // The file standing at opus/upload cannot lead further, so the error concerns the path and not
  // the listing.
  EXPECT_EQ(host.disk.open(listing).error, DosError::PathNotFound);
  fs::remove(tree.path("opus/upload"));
  EXPECT_EQ(host.disk.inspect(listing, false).error, DosError::PathNotFound);
}

// A drive's folder is the one its path leads to: removed, the drive holds no
// files; renamed, the folder then at the path is the drive's from the next
// name on.
TEST_F(PosixHostTest, ADrivesFolderIsTheOneItsPathLeadsToNow) {
  namespace fs = std::filesystem;
  tree.write("above/d/x.txt", "first");
  // Drive D lies inside the tree, so its own folder can be removed and renamed while the tree's
  // root stays. This needs a host of its own with both drives.
  PosixHost drives{{"QUILD_DRIVE_C=" + tree.root().string(), "QUILD_DRIVE_D=" + tree.path("above/d").string()}};
  // One read of at most 64 bytes is enough for the short texts used here.
  const auto content = [&](std::string_view name) {
    const OpenResult opened = drives.disk.open(name);
    if (opened.error != DosError::None) return std::string("<refused>");
    std::array<char, 64> buffer;
    const IoResult got = drives.handles.read(opened.handle, buffer);
    drives.handles.close(opened.handle);
    return std::string(buffer.data(), got.count);
  };
  EXPECT_EQ(content("D:\\X.TXT"), "first");
  fs::remove_all(tree.path("above/d"));
  EXPECT_EQ(drives.disk.open("D:\\X.TXT").error, DosError::PathNotFound);
  tree.write("above/d/x.txt", "made again");
  EXPECT_EQ(content("D:\\X.TXT"), "made again");
  fs::rename(tree.path("above/d"), tree.path("above/d.old"));
  // The old folder still exists as d.old with the file in it, but the drive belongs to the path
  // and does not go along with the rename.
  EXPECT_EQ(drives.disk.open("D:\\X.TXT").error, DosError::PathNotFound);
  tree.write("above/d/x.txt", "in its place");
  EXPECT_EQ(content("D:\\X.TXT"), "in its place");
}

class PosixHostFindTest : public PosixHostTest {
 protected:
  PosixHostFindTest() {
    // Three of these do not fit the DOS form of eight and three characters and must stay out of
    // the results: longername.bat, d.bats and, for its space, "x y.bat".
    for (const char* name : {"a.bat", "B.BAT", "c.txt", "readme", "longername.bat", "d.bats", "files.bbs",
                             "files.bak", "x y.bat", "area1/new.zip", "area1/Old.Zip", "area1/notes"}) {
      tree.write(name, "x");
    }
    // A read-only file and a link to a file are to be found by *.BAT; the folder dir.bat is not,
    // although its name fits.
    tree.write("ro.bat", "x");
    makeReadOnly("ro.bat");
    tree.mkdir("dir.bat");
    tree.mkdir("sub");
    std::filesystem::create_symlink(tree.path("readme"), tree.path("link.bat"));
  }
};

TEST_F(PosixHostFindTest, MatchesOrdinaryShortNamesAsTheDiskSpellsThem) {
  // The names are compared in order, sorted by bytes, so B.BAT stands before a.bat. A pattern
  // without a dot, *, finds only readme, which has no extension, while *.* finds it along with the
  // others.
  const struct {
    const char* pattern;
    std::vector<std::string> names;
  } cases[] = {
      {"C:\\*.BAT", {"B.BAT", "a.bat", "link.bat", "ro.bat"}},
      {"c:\\*.bat", {"B.BAT", "a.bat", "link.bat", "ro.bat"}},
      {"C:\\?.BAT", {"B.BAT", "a.bat"}},
      {"C:\\*", {"readme"}},
      {"C:\\FILES.B??", {"files.bak", "files.bbs"}},
      {"C:\\FILES.BB?", {"files.bbs"}},
      {"C:\\*.*", {"B.BAT", "a.bat", "c.txt", "files.bak", "files.bbs", "link.bat", "readme", "ro.bat"}},
      {"C:\\AREA1\\*.ZIP", {"Old.Zip", "new.zip"}},
      {"c:/Area1/n*.zip", {"new.zip"}},
      {"C:\\A.BAT", {"a.bat"}},
      {"C:\\b.bat", {"B.BAT"}},
  };
  for (const auto& c : cases) {
    const FindResult found = host.disk.find(c.pattern);
    EXPECT_EQ(found.error, DosError::None) << c.pattern;
    EXPECT_EQ(found.names, c.names) << c.pattern;
  }
}

TEST_F(PosixHostFindTest, APlainNameFindsTheSpellingAsWrittenFirst) {
  tree.write("up/GAME.ZIP", "upper");
  tree.write("up/game.zip", "lower");
  EXPECT_THAT(host.disk.find("C:\\UP\\game.zip").names, ElementsAre("game.zip"));
  EXPECT_THAT(host.disk.find("C:\\UP\\GAME.ZIP").names, ElementsAre("GAME.ZIP"));
  // Neither file is spelled this way, so the first in byte order is taken, and only that one. The
  // wildcard below gives both.
  EXPECT_THAT(host.disk.find("C:\\UP\\Game.Zip").names, ElementsAre("GAME.ZIP"));
  EXPECT_THAT(host.disk.find("C:\\UP\\*.ZIP").names, ElementsAre("GAME.ZIP", "game.zip"));
}

TEST_F(PosixHostFindTest, NoMatchIsFileNotFound) {
  // A missing folder, or a file in its place, is FileNotFound for a search, where an open says
  // PathNotFound. Only an unknown drive has its own error.
  const struct {
    const char* pattern;
    DosError error;
  } cases[] = {
      {"C:\\X*.BAT", DosError::FileNotFound},
      {"C:\\LONGERNAME.BAT", DosError::FileNotFound},  // read as LONGERNA.BAT
      {"C:\\DIR.BAT", DosError::FileNotFound},
      {"C:\\SUB\\*.*", DosError::FileNotFound},
      {"C:\\GONE\\*.*", DosError::FileNotFound},
      {"C:\\README\\*.*", DosError::FileNotFound},
      {"Q:\\*.*", DosError::InvalidDrive},
  };
  for (const auto& c : cases) {
    const FindResult found = host.disk.find(c.pattern);
    EXPECT_EQ(found.error, c.error) << c.pattern;
    EXPECT_THAT(found.names, IsEmpty()) << c.pattern;
  }
}

TEST_F(PosixHostFindTest, ADriveWithoutAFolderSearchesItsCurrentDirectory) {
  // No backslash follows the drive, so the search starts in C's current directory. Nothing has
  // changed it, so it is the root and gives the same names as C:\*.BAT.
  const FindResult found = host.disk.find("C:*.BAT");
  EXPECT_EQ(found.error, DosError::None);
  EXPECT_EQ(found.names, (std::vector<std::string>{"B.BAT", "a.bat", "link.bat", "ro.bat"}));
}

// In a folder large enough to be indexed, a plain name is found as another
// program has just left the folder.
TEST_F(PosixHostFindTest, APlainNameFindsWhatAnotherProgramJustLeft) {
  // F100000.DAT to F100599.DAT, all valid short names, make the folder large.
  for (int i = 0; i < 600; ++i) tree.write("up/F" + std::to_string(100000 + i) + ".DAT", "");
  // This search must come before the file is made: whatever the host remembers of the folder from
  // it is then out of date.
  EXPECT_EQ(host.disk.find("C:\\UP\\LATE.ZIP").error, DosError::FileNotFound);
  tree.write("up/late.zip", "x");
  EXPECT_THAT(host.disk.find("C:\\UP\\LATE.ZIP").names, ElementsAre("late.zip"));
  // A folder spelled as written is no match; the file of another case is.
  tree.mkdir("up/LATE.ZIP");
  tree.write("up/Late.Zip", "x");
  // The exact spelling belongs to a folder, so it does not end the search, and both files of other
  // spellings are listed.
  EXPECT_THAT(host.disk.find("C:\\UP\\LATE.ZIP").names, ElementsAre("Late.Zip", "late.zip"));
  std::filesystem::remove(tree.path("up/late.zip"));
  std::filesystem::remove(tree.path("up/Late.Zip"));
  // Only the folder LATE.ZIP is left under this name, which counts as no match.
  const FindResult gone = host.disk.find("C:\\UP\\LATE.ZIP");
  EXPECT_EQ(gone.error, DosError::FileNotFound);
  EXPECT_THAT(gone.names, IsEmpty());
}

}  // namespace
}  // namespace quild::platform
