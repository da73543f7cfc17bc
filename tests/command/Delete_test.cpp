#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "command/CommandRun.h"

namespace quild::test {
namespace {

TEST(CommandDeleteTest, DeletesWhatTheWildcardsMatch) {
  struct Case {
    std::string line;
    std::vector<std::string> gone;
    std::vector<std::string> kept;
  };
  const std::vector<Case> cases{
      {"DEL C:\\UP\\*.TXT", {"up/A.TXT", "up/b.txt"}, {"up/GAME.ZIP", "up/AB.ZIP", "up/LONGER-NAME.TXT"}},
      {"ERASE C:\\UP\\?.ZIP", {"up/B.ZIP"}, {"up/AB.ZIP", "up/GAME.ZIP"}},
      {"del c:\\up\\game.zip", {"up/GAME.ZIP"}, {"up/AB.ZIP", "up/B.ZIP"}},
      {"DEL *.*", {"up/A.TXT", "up/b.txt", "up/GAME.ZIP", "up/AB.ZIP", "up/B.ZIP"}, {"up/LONGER-NAME.TXT"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    CommandTree tree;
    for (const auto* name : {"up/A.TXT", "up/b.txt", "up/GAME.ZIP", "up/AB.ZIP", "up/B.ZIP", "up/LONGER-NAME.TXT"}) {
      tree.write(name, "x");
    }
    tree.mkdir("up/SUB.TXT");
    EXPECT_EQ(tree.run(c.line, "up").out, "");
    for (const auto& name : c.gone) EXPECT_FALSE(tree.exists(name)) << name;
    for (const auto& name : c.kept) EXPECT_TRUE(tree.exists(name)) << name;
    EXPECT_TRUE(tree.exists("up/SUB.TXT"));
  }
}

TEST(CommandDeleteTest, ReadOnlyFilesAreRefusedAndTheOthersStillGo) {
  CommandTree tree;
  tree.write("up/A.TXT", "a");
  tree.write("up/LOCKED.TXT", "locked");
  tree.write("up/Z.TXT", "z");
  tree.setMode("up/LOCKED.TXT", std::filesystem::perms::owner_read);
  EXPECT_EQ(tree.run("DEL C:\\UP\\*.TXT").out, "Access denied\r\n");
  EXPECT_EQ(tree.read("up/LOCKED.TXT"), "locked");
  EXPECT_FALSE(tree.exists("up/A.TXT"));
  EXPECT_FALSE(tree.exists("up/Z.TXT"));
}

TEST(CommandDeleteTest, NothingMatchingIsTold) {
  CommandTree tree;
  tree.write("up/A.TXT", "a");
  for (const auto* line : {"DEL C:\\UP\\*.ARJ", "DEL C:\\NODIR\\*.*", "DEL C:\\UP\\GAME.ZIP"}) {
    SCOPED_TRACE(line);
    EXPECT_EQ(tree.run(line).out, "File not found\r\n");
  }
  EXPECT_TRUE(tree.exists("up/A.TXT"));
}

}  // namespace
}  // namespace quild::test
