#include "platform/FolderIndex.h"

#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <stdio.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "support/TempTree.h"

namespace quild::platform {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Folders of these many entries besides the test's own: one whose names are
// kept by its times, one that is indexed.
constexpr int kSmall = 3;
constexpr int kLarge = 600;

// A file made, removed or renamed by the test through the system directly,
// as another program would, between two lookups of the same index.
void make(const fs::path& path) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
  ASSERT_GE(fd, 0) << path;
  ::close(fd);
}

// `prefix`, the number, `suffix`: built by appending, which GCC 12 at -O3
// does not take for a copy that overlaps itself, as it takes "F" + string.
std::string named(std::string_view prefix, long number, std::string_view suffix) {
  std::string name(prefix);
  name.append(std::to_string(number)).append(suffix);
  return name;
}

void fill(const fs::path& folder, int count) {
  fs::create_directories(folder);
  for (int i = 0; i < count; ++i) make(folder / named("F", 100000 + i, ".DAT"));
}

// The folders the kernel watches for this process, however many inotify
// instances it has.
int watchedFolders() {
  int watches = 0;
  for (const auto& fd : fs::directory_iterator("/proc/self/fd")) {
    std::error_code error;
    if (fs::read_symlink(fd.path(), error).string() != "anon_inode:inotify") continue;
    std::ifstream info("/proc/self/fdinfo/" + fd.path().filename().string());
    for (std::string line; std::getline(info, line);) watches += line.rfind("inotify wd:", 0) == 0;
  }
  return watches;
}

class FolderIndexTest : public ::testing::TestWithParam<int> {
 protected:
  FolderIndexTest() { fill(dl(), GetParam()); }

  fs::path dl() const { return tree.path("dl"); }
  std::optional<std::string> entry(std::string_view name) { return index.entryIgnoringCase(dl().string(), name); }
  std::vector<std::string> entries(std::string_view name) { return index.entriesIgnoringCase(dl().string(), name); }

  test::TempTree tree;
  FolderIndex index;
};

TEST_P(FolderIndexTest, TheSpellingAsWrittenFirstElseTheFirstInByteOrder) {
  for (const char* name : {"mixed.txt", "Mixed.TXT", "MIXED.txt"}) make(dl() / name);
  const struct {
    const char* name;
    std::optional<std::string> found;
  } cases[] = {
      {"mixed.txt", "mixed.txt"}, {"Mixed.TXT", "Mixed.TXT"}, {"MIXED.txt", "MIXED.txt"},
      {"MIXED.TXT", "MIXED.txt"}, {"mixed.TXT", "MIXED.txt"}, {"MIXED.TX", std::nullopt},
      {"MIXED.TXTS", std::nullopt}, {"", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(entry(c.name), c.found) << c.name;
  EXPECT_THAT(entries("mixed.txt"), ElementsAre("MIXED.txt", "Mixed.TXT", "mixed.txt"));
  // Only a to z have a letter case.
  make(dl() / "\xe9t\xe9.txt");
  EXPECT_EQ(entry("\xe9T\xe9.TXT"), "\xe9t\xe9.txt");
  EXPECT_EQ(entry("\xc9T\xc9.TXT"), std::nullopt);
}

// Every change another program makes is seen by the very next lookup: made,
// removed, renamed within the folder, into it and out of it, linked,
// exchanged with another entry.
TEST_P(FolderIndexTest, AnotherProgramsChangesAreSeenAtOnce) {
  tree.mkdir("elsewhere");
  EXPECT_EQ(entry("GAME.ZIP"), std::nullopt);
  make(dl() / "game.zip");
  EXPECT_EQ(entry("GAME.ZIP"), "game.zip");
  make(dl() / "Game.zip");
  EXPECT_EQ(entry("GAME.ZIP"), "Game.zip");
  fs::remove(dl() / "Game.zip");
  EXPECT_EQ(entry("GAME.ZIP"), "game.zip");
  fs::rename(dl() / "game.zip", dl() / "gAME.zIP");
  EXPECT_EQ(entry("GAME.ZIP"), "gAME.zIP");
  fs::rename(dl() / "gAME.zIP", tree.path("elsewhere/gAME.zIP"));
  EXPECT_EQ(entry("GAME.ZIP"), std::nullopt);
  EXPECT_EQ(index.entryIgnoringCase(tree.path("elsewhere").string(), "GAME.ZIP"), "gAME.zIP");
  fs::rename(tree.path("elsewhere/gAME.zIP"), dl() / "game.ZIP");
  EXPECT_EQ(entry("GAME.ZIP"), "game.ZIP");
  fs::create_hard_link(dl() / "game.ZIP", dl() / "GAME.zip");
  EXPECT_THAT(entries("GAME.ZIP"), ElementsAre("GAME.zip", "game.ZIP"));
  fs::remove(dl() / "GAME.zip");
  // Another file renamed onto the name: still the one entry.
  make(dl() / "other");
  fs::rename(dl() / "other", dl() / "game.ZIP");
  EXPECT_THAT(entries("GAME.ZIP"), ElementsAre("game.ZIP"));
  // Two entries that trade places are both there still.
  make(dl() / "tool.arj");
  ASSERT_EQ(::renameat2(AT_FDCWD, (dl() / "game.ZIP").c_str(), AT_FDCWD, (dl() / "tool.arj").c_str(), RENAME_EXCHANGE), 0);
  EXPECT_EQ(entry("GAME.ZIP"), "game.ZIP");
  EXPECT_EQ(entry("TOOL.ARJ"), "tool.arj");
  fs::remove(dl() / "game.ZIP");
  fs::remove(dl() / "tool.arj");
  EXPECT_EQ(entry("GAME.ZIP"), std::nullopt);
  EXPECT_EQ(entry("TOOL.ARJ"), std::nullopt);
}

// The folder a name leads to is the one looked in, even when another folder
// has taken its name since the last lookup.
TEST_P(FolderIndexTest, AFolderPutInPlaceOfAnotherIsLookedIn) {
  make(dl() / "old.zip");
  EXPECT_EQ(entry("OLD.ZIP"), "old.zip");
  fs::rename(dl(), tree.path("dl.old"));
  EXPECT_EQ(entry("OLD.ZIP"), std::nullopt);
  fill(dl(), GetParam());
  make(dl() / "New.Zip");
  EXPECT_EQ(entry("OLD.ZIP"), std::nullopt);
  EXPECT_EQ(entry("NEW.ZIP"), "New.Zip");
  fs::remove_all(dl());
  fs::create_directory_symlink(tree.path("dl.old"), dl());
  EXPECT_EQ(entry("OLD.ZIP"), "old.zip");
  EXPECT_EQ(entry("NEW.ZIP"), std::nullopt);
}

INSTANTIATE_TEST_SUITE_P(FolderSizes, FolderIndexTest, ::testing::Values(kSmall, kLarge),
                         [](const auto& info) { return info.param == kSmall ? "KeptByItsTimes" : "Indexed"; });

// More changes between two lookups than the kernel keeps notes of: what
// happened meanwhile is read from the folder again.
TEST(FolderIndexOverflowTest, NotesTheKernelDroppedAreMadeUpFor) {
  std::ifstream limit("/proc/sys/fs/inotify/max_queued_events");
  int queued = 0;
  if (!(limit >> queued) || queued > 200000) GTEST_SKIP() << "the kernel keeps too many notes to overflow them here";
  test::TempTree tree;
  const fs::path dl = tree.path("dl");
  fill(dl, kLarge);
  FolderIndex index;
  EXPECT_EQ(index.entryIgnoringCase(dl.string(), "LATE.ZIP"), std::nullopt);
  for (int i = 0; i <= queued; ++i) make(dl / named("N", i, ""));
  make(dl / "late.zip");
  EXPECT_EQ(index.entryIgnoringCase(dl.string(), "LATE.ZIP"), "late.zip");
  fs::remove(dl / "late.zip");
  EXPECT_EQ(index.entryIgnoringCase(dl.string(), "LATE.ZIP"), std::nullopt);
}

// Only large folders are indexed, and only a few at a time; the others are
// read again when they change, with the same answers.
TEST(FolderIndexMemoryTest, AFewLargeFoldersAreIndexedAtATime) {
  test::TempTree tree;
  FolderIndex index;
  fill(tree.path("small"), kSmall);
  make(tree.path("small/a.txt"));
  EXPECT_EQ(index.entryIgnoringCase(tree.path("small").string(), "A.TXT"), "a.txt");
  EXPECT_EQ(watchedFolders(), 0);
  std::vector<fs::path> folders;
  for (int i = 0; i < 12; ++i) {
    folders.push_back(tree.path(named("large", i, "")));
    fill(folders.back(), kLarge);
    make(folders.back() / named("f", i, ".zip"));
  }
  for (int round = 0; round < 2; ++round) {
    for (int i = 0; i < 12; ++i) {
      const std::string name = named("F", i, ".ZIP");
      EXPECT_EQ(index.entryIgnoringCase(folders[i].string(), name), named("f", i, ".zip")) << i;
      EXPECT_THAT(index.entriesIgnoringCase(folders[i].string(), named("F", i + 1, ".ZIP")), IsEmpty());
    }
  }
  EXPECT_GT(watchedFolders(), 0);
  EXPECT_LE(watchedFolders(), 8);
}

}  // namespace
}  // namespace quild::platform
