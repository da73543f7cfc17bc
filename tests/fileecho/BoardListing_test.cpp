#include "fileecho/BoardListing.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/PosixHost.h"
#include "support/HostDouble.h"
#include "support/ProgramRun.h"
#include "support/TempTree.h"

namespace quild::fileecho {
namespace {

namespace fs = std::filesystem;
using platform::DosError;

// The real spooling, but for the board, whose own appends come at two
// moments of a replacement: `whileWriting` while quild-hatch writes its new
// listing, after it read the old one; `atExchange` after its last look at
// the old one, just before the new one takes its place.
class BoardMeanwhile final : public platform::Spooling {
 public:
  explicit BoardMeanwhile(platform::Spooling& real) : real_(real) {}

  platform::OpenResult createUnnamed(std::string_view folder) override {
    if (whileWriting) whileWriting();
    return real_.createUnnamed(folder);
  }
  DosError nameFile(int handle, std::string_view name) override { return real_.nameFile(handle, name); }
  DosError discardUnnamed(int handle) override { return real_.discardUnnamed(handle); }
  DosError replaceFile(int handle, std::string_view name, platform::FileId replaced) override {
    if (atExchange) atExchange();
    return real_.replaceFile(handle, name, replaced);
  }
  DosError carryOver(int replaced, std::uint64_t size, int replacement) override {
    return real_.carryOver(replaced, size, replacement);
  }
  DosError syncFolderOf(std::string_view name) override { return real_.syncFolderOf(name); }
  platform::OpenResult openToAppend(std::string_view name) override { return real_.openToAppend(name); }

  // The mailer's queue, which the board has no part in.
  using Folder = platform::SpoolFolder;
  using Sharing = platform::Sharing;
  Folder openFolder(std::string_view name) override { return real_.openFolder(name); }
  Folder openSubfolder(const Folder& folder, std::string_view entry, const Sharing* make) override {
    return real_.openSubfolder(folder, entry, make);
  }
  Folder makeFolder(const Folder& folder, std::string_view entry, const Sharing& sharing) override {
    return real_.makeFolder(folder, entry, sharing);
  }
  platform::FolderListing listFolder(const Folder& folder) override { return real_.listFolder(folder); }
  DosError removeFolder(const Folder& folder, std::string_view entry) override {
    return real_.removeFolder(folder, entry);
  }
  DosError syncFileSystem(const Folder& folder) override { return real_.syncFileSystem(folder); }
  platform::OpenResult createExclusive(const Folder& folder, std::string_view entry, const Sharing& sharing) override {
    return real_.createExclusive(folder, entry, sharing);
  }
  platform::OpenResult createUnnamed(const Folder& folder, const Sharing& sharing) override {
    return real_.createUnnamed(folder, sharing);
  }
  DosError nameFile(int handle, const Folder& folder, std::string_view entry) override {
    return real_.nameFile(handle, folder, entry);
  }
  DosError replaceFile(int handle, const Folder& folder, std::string_view entry) override {
    return real_.replaceFile(handle, folder, entry);
  }
  platform::OpenResult openToAppend(const Folder& folder, std::string_view entry, const Sharing& sharing) override {
    return real_.openToAppend(folder, entry, sharing);
  }
  platform::OpenResult openLocked(const Folder& folder, std::string_view entry, const Sharing& sharing) override {
    return real_.openLocked(folder, entry, sharing);
  }
  platform::OpenResult openToRead(const Folder& folder, std::string_view entry) override {
    return real_.openToRead(folder, entry);
  }
  DosError removeFile(const Folder& folder, std::string_view entry) override { return real_.removeFile(folder, entry); }
  DosError removeStale(const Folder& folder, std::string_view entry,
                       const std::function<bool(std::string_view)>& stale) override {
    return real_.removeStale(folder, entry, stale);
  }
  void removeLeftovers(const Folder& folder) override { real_.removeLeftovers(folder); }
  platform::FileState fileState(int handle) override { return real_.fileState(handle); }
  bool processRuns(int processId, std::uint64_t started) override { return real_.processRuns(processId, started); }

  std::function<void()> whileWriting;
  std::function<void()> atExchange;

 private:
  platform::Spooling& real_;
};

// Appends `line` as a board does: open, one write, close.
void boardAppends(const fs::path& listing, const std::string& line) {
  const int fd = ::open(listing.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
  ASSERT_GE(fd, 0) << std::strerror(errno);
  ASSERT_EQ(::write(fd, line.data(), line.size()), static_cast<ssize_t>(line.size()));
  ::close(fd);
}

class BoardListingTest : public ::testing::Test {
 protected:
  void SetUp() override { tree.mkdir("dl"); }

  // Why the line is not listed; nothing when it is.
  std::optional<Problem> list(std::string_view name, std::string_view description) {
    const QueueRoles roles{host.disk, host.handles, board, host.clock, host.signals};
    const ListingOutcome outcome = listFile(roles, listing().string(), name, description);
    EXPECT_EQ(host.openHandles(), 0) << "every handle closed";
    EXPECT_NE(outcome.listed, outcome.problem.has_value()) << (outcome.problem ? outcome.problem->text : "");
    return outcome.problem;
  }

  fs::path listing() const { return tree.path("dl/FILES.BBS"); }

  // What the download folder holds: no hidden file left behind.
  std::vector<std::string> entries() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(tree.path("dl"))) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  }

  int calls(std::string_view entry) const {
    return static_cast<int>(
        std::count_if(host.log().begin(), host.log().end(), [&](const auto& call) { return call.starts_with(entry); }));
  }

  test::TempTree tree;
  platform::PosixHost real{{"QUILD_DRIVE_C=" + tree.root().string()}};
  test::HostDouble host{real};
  BoardMeanwhile board{host.spooling};
};

TEST_F(BoardListingTest, ANewNameIsAppendedAndANameListedAlreadyIsReplaced) {
  EXPECT_EQ(list("GAME.ZIP", "A fine game"), std::nullopt);
  EXPECT_EQ(tree.read("dl/FILES.BBS"), "GAME.ZIP      A fine game\r\n") << "made when missing";
  boardAppends(listing(), "OLD.ARJ  From the board, its last line unended");
  EXPECT_EQ(list("TOOL.ARJ", "Tools"), std::nullopt);
  EXPECT_EQ(calls("replace"), 0) << "appended in one write";
  ::chmod(listing().c_str(), 0640);
  EXPECT_EQ(list("game.zip", "Version two"), std::nullopt);
  EXPECT_EQ(calls("replace"), 1);
  EXPECT_EQ(tree.read("dl/FILES.BBS"),
            "game.zip      Version two\r\nOLD.ARJ  From the board, its last line unended\r\nTOOL.ARJ      Tools\r\n");
  struct stat info {};
  ::stat(listing().c_str(), &info);
  EXPECT_EQ(info.st_mode & 07777, 0640u) << "the replacement keeps the listing's mode";
  EXPECT_EQ(entries(), std::vector<std::string>{"FILES.BBS"});
}

// The board appends while the listing is replaced: its line must not be
// lost. The new listing only takes the old one's place while the old one is
// as it was read, else it is read again; a listing that keeps changing is
// left to the board. What the board appends after the last look goes over
// to the new one.
TEST_F(BoardListingTest, WhatTheBoardAppendsMeanwhileStays) {
  tree.write("dl/FILES.BBS", "GAME.ZIP      Version one\r\n");
  int appends = 0;
  board.whileWriting = [&] {
    if (appends < 2) boardAppends(listing(), "BOARD" + std::to_string(++appends) + ".ZIP  Uploaded meanwhile\r\n");
  };
  EXPECT_EQ(list("GAME.ZIP", "Version two"), std::nullopt);
  EXPECT_EQ(calls("unnamed"), 3) << "twice changed, the third time replaced";
  EXPECT_EQ(calls("replace"), 1);
  EXPECT_EQ(tree.read("dl/FILES.BBS"),
            "GAME.ZIP      Version two\r\nBOARD1.ZIP  Uploaded meanwhile\r\nBOARD2.ZIP  Uploaded meanwhile\r\n");

  board.whileWriting = {};
  board.atExchange = [&] { boardAppends(listing(), "LATE.ZIP  Uploaded at the last moment\r\n"); };
  EXPECT_EQ(list("GAME.ZIP", "Version three"), std::nullopt);
  EXPECT_EQ(tree.read("dl/FILES.BBS"),
            "GAME.ZIP      Version three\r\nBOARD1.ZIP  Uploaded meanwhile\r\nBOARD2.ZIP  Uploaded meanwhile\r\n"
            "LATE.ZIP  Uploaded at the last moment\r\n")
      << "carried over";

  board.atExchange = {};
  board.whileWriting = [&] { boardAppends(listing(), "MORE.ZIP  Again\r\n"); };
  const auto problem = list("GAME.ZIP", "Version three");
  ASSERT_TRUE(problem);
  EXPECT_EQ(problem->text,
            "the listing " + listing().string() + " changed each time it was read, 5 times; it stays as it is");
  const std::string again = "MORE.ZIP  Again\r\n";
  EXPECT_EQ(tree.read("dl/FILES.BBS"),
            "GAME.ZIP      Version three\r\nBOARD1.ZIP  Uploaded meanwhile\r\n"
            "BOARD2.ZIP  Uploaded meanwhile\r\nLATE.ZIP  Uploaded at the last moment\r\n" +
                again + again + again + again + again);
  EXPECT_EQ(entries(), std::vector<std::string>{"FILES.BBS"});
}

// The download folder is written by others: what stands at the listing's
// name is taken only when it is an ordinary file that may be written, and
// nothing is written through a link or into a FIFO.
TEST_F(BoardListingTest, WhatIsNoWritableFileInTheListingsPlaceIsLeftAlone) {
  const struct {
    const char* what;
    std::function<void(const test::TempTree&)> plant;
  } cases[] = {
      {"a link to another file",
       [](const test::TempTree& t) { fs::create_symlink("../secret", t.path("dl/FILES.BBS")); }},
      {"a link that leads nowhere",
       [](const test::TempTree& t) { fs::create_symlink("../none", t.path("dl/FILES.BBS")); }},
      {"a FIFO", [](const test::TempTree& t) { ASSERT_EQ(::mkfifo(t.path("dl/FILES.BBS").c_str(), 0666), 0); }},
      {"a folder", [](const test::TempTree& t) { t.mkdir("dl/FILES.BBS"); }},
      {"a file without its owner's write bit",
       [](const test::TempTree& t) {
         t.write("dl/FILES.BBS", "GAME.ZIP  old\r\n");
         ::chmod(t.path("dl/FILES.BBS").c_str(), 0444);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    BoardListingTest::TearDown();
    test::TempTree board;
    board.mkdir("dl");
    board.write("secret", "GAME.ZIP  the secret's own line\r\n");
    c.plant(board);
    platform::PosixHost own{{}};
    test::HostDouble counted(own);
    const QueueRoles roles{counted.disk, counted.handles, counted.spooling, counted.clock, counted.signals};
    const auto started = std::chrono::steady_clock::now();
    const ListingOutcome outcome = listFile(roles, board.path("dl/FILES.BBS").string(), "GAME.ZIP", "New");
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5)) << "a FIFO must not block";
    EXPECT_FALSE(outcome.listed);
    const auto& problem = outcome.problem;
    ASSERT_TRUE(problem);
    EXPECT_EQ(problem->text, "cannot write to the listing " + board.path("dl/FILES.BBS").string() + " (access denied)");
    EXPECT_EQ(board.read("secret"), "GAME.ZIP  the secret's own line\r\n");
    EXPECT_FALSE(board.exists("none"));
    EXPECT_EQ(counted.openHandles(), 0);
  }
}

// The board itself, a shell appending line after line with ">>" as board
// software does (open, write, close), while quild-hatch replaces its line
// again and again: every line of the board's is there once, and no line is
// ever half.
TEST_F(BoardListingTest, ABoardAppendingAtTheSameTimeLosesNothing) {
  constexpr int kBoardLines = 400;
  constexpr int kHatches = 60;
  tree.write("dl/FILES.BBS", "");
  test::RunningProgram shell(
      "/bin/sh",
      {"-c", "i=0; while [ $i -lt " + std::to_string(kBoardLines) +
                 " ]; do i=$((i+1)); printf 'BOARD%03d.ZIP Line %d of the board\\r\\n' $i $i >> dl/FILES.BBS; done"},
      tree.root(), {});
  // A hatch may find the listing changing every time it looks; the line of
  // the last one that did not is the one listed.
  std::string listed;
  for (int i = 0; i < kHatches; ++i) {
    const std::string description = "Hatch " + std::to_string(i);
    if (const auto problem = list("GAME.ZIP", description)) {
      EXPECT_EQ(problem->text,
                "the listing " + listing().string() + " changed each time it was read, 5 times; it stays as it is");
    } else {
      listed = description;
    }
  }
  ASSERT_FALSE(listed.empty());
  const auto ended = shell.finish();
  ASSERT_EQ(ended.exitCode, 0) << ended.err;
  const std::string bytes = tree.read("dl/FILES.BBS");
  std::vector<std::string> lines;
  for (std::size_t at = 0; at < bytes.size();) {
    const auto end = bytes.find("\r\n", at);
    ASSERT_NE(end, std::string::npos) << "a half line at the end: " << bytes.substr(at);
    lines.push_back(bytes.substr(at, end - at));
    at = end + 2;
  }
  int board = 0;
  for (const auto& line : lines) {
    if (line.starts_with("BOARD")) {
      ++board;
      EXPECT_EQ(line, "BOARD" + line.substr(5, 3) + ".ZIP Line " + std::to_string(std::stoi(line.substr(5, 3))) +
                          " of the board");
    } else {
      EXPECT_EQ(line, "GAME.ZIP      " + listed);
    }
  }
  EXPECT_EQ(board, kBoardLines);
  EXPECT_EQ(static_cast<int>(lines.size()), kBoardLines + 1);
  EXPECT_EQ(entries(), std::vector<std::string>{"FILES.BBS"});
}

// A full disk: the line goes in whole or not at all, whether it is appended
// or the listing is replaced.
TEST_F(BoardListingTest, OnAFullDiskNoPartOfALineStays) {
  const fs::path folder = tree.path("dl");
  if (::mount("tmpfs", folder.c_str(), "tmpfs", 0, "size=8k") != 0) {
    GTEST_SKIP() << "cannot mount a small tmpfs here (" << std::strerror(errno) << "); CI runs this as root";
  }
  // One page of the listing, ten bytes short of its end, and a file that
  // takes the other.
  const std::string listed = std::string(4076, 'x') + "\r\nOLD.ZIP  x\r\n";
  tree.write("dl/FILES.BBS", listed);
  tree.write("dl/FILLER", std::string(4096, 'f'));
  auto problem = list("GAME.ZIP", "A line that does not fit");
  const std::string afterAppend = tree.read("dl/FILES.BBS");
  problem = problem ? problem : std::optional<Problem>(Problem{"(none)"});
  auto replaced = list("OLD.ZIP", "A new line for an old file");
  const std::string afterReplace = tree.read("dl/FILES.BBS");
  const auto left = entries();
  ::umount(folder.c_str());
  EXPECT_EQ(problem->text, "cannot write to the listing " + listing().string() + " (the disk is full)");
  EXPECT_EQ(afterAppend, listed);
  ASSERT_TRUE(replaced);
  EXPECT_EQ(replaced->text, "cannot replace the listing " + listing().string() + " (the disk is full)");
  EXPECT_EQ(afterReplace, listed);
  EXPECT_EQ(left, (std::vector<std::string>{"FILES.BBS", "FILLER"}));
}

}  // namespace
}  // namespace quild::fileecho
