/*
 * Exercises copying an opened upload onto a DOS target on a real file system: content, times,
 * permissions, holes, refusals and the cleaning up of part-copies. Most tests go through copyTo
 * and the host, with C: mapped to a temporary tree; one calls copyIntoFile directly to slip
 * another program's change in between the mapping of the name and the copy. Listing the folder
 * afterwards is the common check, since it reveals both a leftover part-copy and a second spelling
 * of a name.
 */
#include "platform/FileCopy.h"

#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/FolderIndex.h"
#include "platform/PosixHost.h"
#include "support/TempTree.h"

namespace quild::platform {
namespace {

using ::testing::ElementsAre;

class FileCopyTest : public ::testing::Test {
 protected:
  FileCopyTest() {
    tree.write("up/GAME.ZIP", kUpload);
    tree.mkdir("dl");
  }

  // COPY's host call: the upload opened, then copied to `target`.
  CopyResult copyTo(std::string_view source, std::string_view target, const std::set<FileId>& keep = {}) {
    // The copy works from an open handle, so the source is opened first and closed again whatever
    // the copy returns. Files whose ids are in keep must not be replaced.
    const OpenResult opened = host.disk.open(source);
    EXPECT_EQ(opened.error, DosError::None) << source;
    const CopyResult copied = host.disk.copy(opened.handle, target, keep);
    host.handles.close(opened.handle);
    return copied;
  }

  // Sorted because a directory is read in no fixed order. Names that begin with a dot are
  // included, so part-copies show up.
  std::vector<std::string> entries(std::string_view folder) const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(tree.path(folder))) {
      names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }

  static struct stat statOf(const std::filesystem::path& path) {
    // Zeroed first, so a failed stat gives zeros rather than stray values.
    struct stat info {};
    ::stat(path.c_str(), &info);
    return info;
  }

  // The length is given because the bytes include a zero, where a plain C string would end. The
  // carriage return, 0x1a and 0xff would expose any text-mode handling.
  const std::string kUpload = std::string("PK\x03\x04\r\n\x1a\0\xff tail", 14);
  test::TempTree tree;
  // Needs the root of tree, so it has to be declared after it.
  PosixHost host{{"QUILD_DRIVE_C=" + tree.root().string()}};
};

TEST_F(FileCopyTest, TheCopyHasTheBytesTimesAndPermissionsOfTheUpload) {
  ::chmod(tree.path("up/GAME.ZIP").c_str(), 0640);
  // Access time first, then modification time. Both lie far in the past, so a copy stamped with
  // the current time cannot pass.
  const timespec old[2] = {{1000000000, 0}, {1100000000, 0}};
  ::utimensat(AT_FDCWD, tree.path("up/GAME.ZIP").c_str(), old, 0);
  // The mask belongs to the whole process, so it is put back right after the copy. Under 022 a
  // file made with the usual 0666 would be 0644, so 0640 must come from the upload.
  const mode_t mask = ::umask(022);
  const CopyResult copied = copyTo("C:\\UP\\GAME.ZIP", "C:\\DL\\game.zip");
  ::umask(mask);
  EXPECT_EQ(copied.failure, CopyFailure::None);
  EXPECT_EQ(tree.read("dl/game.zip"), kUpload);
  const struct stat made = statOf(tree.path("dl/game.zip"));
  EXPECT_EQ(made.st_mode & 0777, 0640u);
  EXPECT_EQ(made.st_mtim.tv_sec, 1100000000);
  // The id returned must be that of the file now at the target name.
  EXPECT_EQ(copied.copy, (FileId{static_cast<std::uint64_t>(made.st_dev), static_cast<std::uint64_t>(made.st_ino)}));
  EXPECT_THAT(entries("dl"), ElementsAre("game.zip")) << "no part-copy left";
}

TEST_F(FileCopyTest, HolesStayHoles) {
  // 64 MiB of which only the first and the last bytes hold data.
  const int fd = ::open(tree.path("up/SPARSE.DAT").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::pwrite(fd, "head", 4, 0), 4);
  // 64 << 20 is 67108864, so the last four bytes start at 67108860 and the file is exactly 64 MiB
  // long.
  ASSERT_EQ(::pwrite(fd, "tail", 4, (64 << 20) - 4), 4);
  ::close(fd);
  const struct stat upload = statOf(tree.path("up/SPARSE.DAT"));
  // st_blocks counts units of 512 bytes. If they cover the whole size, there is no hole to
  // preserve and the test would prove nothing.
  if (upload.st_blocks * 512 >= upload.st_size) GTEST_SKIP() << "this file system keeps no holes";
  EXPECT_EQ(copyTo("C:\\UP\\SPARSE.DAT", "C:\\DL\\SPARSE.DAT").failure, CopyFailure::None);
  const struct stat copy = statOf(tree.path("dl/SPARSE.DAT"));
  EXPECT_EQ(copy.st_size, upload.st_size);
  // Sixteen blocks, 8 KiB, are allowed for differences in how the file system lays out the copy.
  EXPECT_LE(copy.st_blocks, upload.st_blocks + 16) << "the copy takes no more room than the upload";
  EXPECT_EQ(tree.read("dl/SPARSE.DAT"), tree.read("up/SPARSE.DAT"));
}

TEST_F(FileCopyTest, AFileOfAnotherCaseIsReplacedInPlace) {
  // Longer than the 14 bytes of the upload, so any tail left from the old content would show in
  // the comparison.
  tree.write("dl/Game.Zip", "an older, longer upload of the same name");
  EXPECT_EQ(copyTo("C:\\UP\\GAME.ZIP", "C:\\DL\\GAME.ZIP").failure, CopyFailure::None);
  // The spelling already on disk wins over the one asked for.
  EXPECT_THAT(entries("dl"), ElementsAre("Game.Zip"));
  EXPECT_EQ(tree.read("dl/Game.Zip"), kUpload);
}

TEST_F(FileCopyTest, RefusedCopiesLeaveTheTargetAsItWas) {
  tree.write("dl/LOCKED.ZIP", "kept");
  ::chmod(tree.path("dl/LOCKED.ZIP").c_str(), 0444);
  tree.mkdir("dl/FOLDER.ZIP");
  tree.write("dl/MINE.ZIP", "made earlier in this run");
  // Points at the upload itself: following it would write over the source, which is compared again
  // at the end.
  std::filesystem::create_symlink(tree.path("up/GAME.ZIP"), tree.path("dl/LINK.ZIP"));
  // Identifies the file by device and inode rather than by name. It is passed as keep for every
  // row, but only MINE.ZIP is that file.
  const FileId mine = host.disk.inspect("C:\\DL\\MINE.ZIP", false).id;
  const struct {
    const char* target;
    CopyFailure failure;
  } cases[] = {
      {"C:\\DL\\LOCKED.ZIP", CopyFailure::ReadOnly},      {"C:\\DL\\FOLDER.ZIP", CopyFailure::CreateFailed},
      {"C:\\DL\\LINK.ZIP", CopyFailure::CreateFailed},    {"C:\\DL\\MINE.ZIP", CopyFailure::NotReplaceable},
      {"C:\\UP\\game.zip", CopyFailure::SameFile},        {"C:\\NODIR\\GAME.ZIP", CopyFailure::PathNotFound},
      {"Q:\\GAME.ZIP", CopyFailure::InvalidDrive},
  };
  for (const auto& c : cases) {
    // C:\UP\game.zip is the upload in another letter case, so it must be recognised as the source.
    EXPECT_EQ(copyTo("C:\\UP\\GAME.ZIP", c.target, {mine}).failure, c.failure) << c.target;
  }
  EXPECT_EQ(tree.read("dl/LOCKED.ZIP"), "kept");
  EXPECT_EQ(tree.read("dl/MINE.ZIP"), "made earlier in this run");
  EXPECT_TRUE(std::filesystem::is_symlink(tree.path("dl/LINK.ZIP")));
  EXPECT_THAT(entries("dl"), ElementsAre("FOLDER.ZIP", "LINK.ZIP", "LOCKED.ZIP", "MINE.ZIP"));
  EXPECT_EQ(tree.read("up/GAME.ZIP"), kUpload);
}

TEST_F(FileCopyTest, IntoADeviceTheBytesAreWrittenInPlace) {
  // A device keeps nothing that could be read back, so only the outcome is checked.
  EXPECT_EQ(copyTo("C:\\UP\\GAME.ZIP", "NUL").failure, CopyFailure::None);
}

TEST_F(FileCopyTest, PartCopiesOfProcessesThatAreGoneAreRemoved) {
  // A process that ran and ended: its number is free now.
  const pid_t gone = ::fork();
  // _exit ends the child at once, without running the test program's exit handlers a second time.
  if (gone == 0) ::_exit(0);
  // Until the parent has waited for it, the ended child still holds its process number and would
  // look alive.
  int status = 0;
  ::waitpid(gone, &status, 0);
  // A part-copy's name carries its maker's process number and then a counter, which is how a stale
  // one is told from one in use.
  const std::string stale = ".quild-copy-" + std::to_string(gone) + "-0";
  const std::string live = ".quild-copy-" + std::to_string(::getpid()) + "-3";
  // Of these four only the stale one may go: the live one has a running owner, ".quild-copy-x" has
  // no process number, and GAME.ZIP is an ordinary file.
  for (const auto& name : {stale, live, std::string(".quild-copy-x"), std::string("GAME.ZIP")}) {
    tree.write("dl/" + name, "x");
  }
  const int folder = ::open(tree.path("dl").c_str(), O_RDONLY | O_DIRECTORY);
  ASSERT_GE(folder, 0);
  removeStaleCopies(folder);
  ::close(folder);
  EXPECT_THAT(entries("dl"), ElementsAre(".quild-copy-" + std::to_string(::getpid()) + "-3", ".quild-copy-x", "GAME.ZIP"));
  EXPECT_EQ(copyOwner(live), ::getpid());
  // 0 means that the name is not a well-formed part-copy name; here a letter follows the digits,
  // and below the leading dot is missing.
  EXPECT_EQ(copyOwner(".quild-copy-12x"), 0);
  EXPECT_EQ(copyOwner("quild-copy-12-0"), 0);
}


// A file of the target's name that another program makes, or renames, in
// another letter case while the copy is made is the one replaced: the copy
// never becomes a second spelling beside it.
TEST_F(FileCopyTest, WhatAnotherProgramPutAtTheNameMeanwhileIsReplaced) {
  FolderIndex lookups;
  const std::string dl = tree.path("dl").string();
  // Replays a race in a fixed order: target records the name as it was, the other program renames
  // or makes a file, and then the copy runs with the outdated target. The callback passed to
  // copyIntoFile looks the name up afresh, which lets the copy find the present spelling.
  const auto copyMappedBefore = [&](std::string_view entry, bool existed, std::string_view madeMeanwhile,
                                    std::string_view renamedMeanwhile = "") {
    // The name as it was mapped; then the other program's change; then the copy.
    const HostName target{existed ? DosError::None : DosError::FileNotFound, dl + "/" + std::string(entry), dl,
                          std::string(entry), false};
    if (!renamedMeanwhile.empty()) std::filesystem::rename(tree.path("dl/" + std::string(entry)), tree.path("dl/" + std::string(renamedMeanwhile)));
    if (!madeMeanwhile.empty()) tree.write("dl/" + std::string(madeMeanwhile), "the other program's");
    const OpenResult opened = host.disk.open("C:\\UP\\GAME.ZIP");
    const CopyResult copied =
        copyIntoFile(opened.handle, target, {}, [&] { return lookups.entryIgnoringCase(dl, entry); });
    host.handles.close(opened.handle);
    return copied.failure;
  };
  // Mapped as absent, then game.zip appears: the copy must land on game.zip and not create
  // GAME.ZIP.
  EXPECT_EQ(copyMappedBefore("GAME.ZIP", false, "game.zip"), CopyFailure::None);
  EXPECT_THAT(entries("dl"), ElementsAre("game.zip"));
  EXPECT_EQ(tree.read("dl/game.zip"), kUpload);
  // Builds on the step before: the game.zip left there is renamed to Game.Zip after the mapping.
  EXPECT_EQ(copyMappedBefore("game.zip", true, "", "Game.Zip"), CopyFailure::None);
  EXPECT_THAT(entries("dl"), ElementsAre("Game.Zip"));
  EXPECT_EQ(tree.read("dl/Game.Zip"), kUpload);
  // A read-only file made meanwhile is refused as one there before would be.
  tree.write("dl/tool.arj", "kept");
  ::chmod(tree.path("dl/tool.arj").c_str(), 0444);
  // The file was made above because it had to be set read-only first. Passing false still gives a
  // mapping that says it is absent.
  EXPECT_EQ(copyMappedBefore("TOOL.ARJ", false, ""), CopyFailure::ReadOnly);
  EXPECT_THAT(entries("dl"), ElementsAre("Game.Zip", "tool.arj"));
  EXPECT_EQ(tree.read("dl/tool.arj"), "kept");
}

// Through the host, with the download folder indexed: files that another
// program makes between two copies are found in whatever case they have.
TEST_F(FileCopyTest, CopiesIntoALargeFolderReplaceWhatAnotherProgramMade) {
  // Enough entries for the folder to be indexed rather than read again on each change.
  for (int i = 0; i < 600; ++i) tree.write("dl/F" + std::to_string(100000 + i) + ".DAT", "");
  // This copy looks into the folder before the other program's files exist, so what was learned
  // then is out of date for the copies below.
  EXPECT_EQ(copyTo("C:\\UP\\GAME.ZIP", "C:\\DL\\FIRST.ZIP").failure, CopyFailure::None);
  for (const char* name : {"game.zip", "Tool.Arj", "DOC.txt"}) {
    tree.write(std::string("dl/") + name, "the other program's");
  }
  for (const char* target : {"C:\\DL\\GAME.ZIP", "C:\\DL\\tool.arj", "C:\\DL\\doc.TXT"}) {
    EXPECT_EQ(copyTo("C:\\UP\\GAME.ZIP", target).failure, CopyFailure::None) << target;
  }
  for (const char* name : {"FIRST.ZIP", "game.zip", "Tool.Arj", "DOC.txt"}) {
    EXPECT_EQ(tree.read(std::string("dl/") + name), kUpload) << name;
  }
  // 600 fillers, FIRST.ZIP and the three replaced files make 604.
  EXPECT_EQ(entries("dl").size(), 604u) << "no second spelling of any name";
}

}  // namespace
}  // namespace quild::platform
