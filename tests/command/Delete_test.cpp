/*
 * Checks which files DEL and ERASE remove and which they leave, by building a small tree, running
 * one command line or batch, and looking at what still exists. Wildcards, plain names, read-only
 * files and names that match nothing are covered in turn. The last test joins COPY and DEL in one
 * batch, because there DEL depends on how the earlier copies went.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "command/CommandRun.h"

namespace quild::test {
namespace {

// Matching ignores case, so *.TXT takes b.txt, and ? stands for one character here: ?.ZIP takes
// B.ZIP but not AB.ZIP. LONGER-NAME.TXT, with 11 characters before the dot, does not fit a DOS
// name and outlives even *.*.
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
    // A new tree for each case, since the one before has deleted from its own.
    CommandTree tree;
    for (const auto* name : {"up/A.TXT", "up/b.txt", "up/GAME.ZIP", "up/AB.ZIP", "up/B.ZIP", "up/LONGER-NAME.TXT"}) {
      tree.write(name, "x");
    }
    // A folder whose name matches *.TXT and *.*, which DEL must pass over.
    tree.mkdir("up/SUB.TXT");
    EXPECT_EQ(tree.run(c.line, "up").out, "");
    for (const auto& name : c.gone) EXPECT_FALSE(tree.exists(name)) << name;
    for (const auto& name : c.kept) EXPECT_TRUE(tree.exists(name)) << name;
    EXPECT_TRUE(tree.exists("up/SUB.TXT"));
  }
}

// Where no spelling fits exactly, one file still goes: Dup.Zip takes DUP.ZIP and leaves dup.zip. A
// name of more than eight characters is cut, so GAMEFILES.ZIP finds GAMEFILE.ZIP. A folder counts
// as not found.
TEST(CommandDeleteTest, APlainNameDeletesTheOneFileItNames) {
  struct Case {
    std::string line;
    std::string out;
    std::vector<std::string> gone;
  };
  const std::vector<Case> cases{
      {"DEL C:\\UP\\DUP.ZIP", "", {"up/DUP.ZIP"}},
      {"DEL C:\\UP\\dup.zip", "", {"up/dup.zip"}},  // the spelling as written first, as an open takes it
      {"DEL C:\\UP\\Dup.Zip", "", {"up/DUP.ZIP"}},
      {"DEL C:\\UP\\D*.ZIP", "", {"up/DUP.ZIP", "up/dup.zip"}},
      {"DEL C:\\UP\\game.zip", "", {"up/Game.Zip"}},
      {"DEL C:\\UP\\GAMEFILES.ZIP", "", {"up/GAMEFILE.ZIP"}},
      {"DEL C:\\UP\\SUB.TXT", "File not found\r\n", {}},
  };
  // Two of these differ in case alone, which needs a host file system that tells them apart.
  const std::vector<std::string> all{"up/DUP.ZIP", "up/dup.zip", "up/Game.Zip", "up/GAMEFILE.ZIP"};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    CommandTree tree;
    for (const auto& name : all) tree.write(name, "x");
    tree.mkdir("up/SUB.TXT");
    EXPECT_EQ(tree.run(c.line).out, c.out);
    // Looks at all four files, so that deleting one too many fails as well.
    for (const auto& name : all) {
      const bool gone = std::find(c.gone.begin(), c.gone.end(), name) != c.gone.end();
      EXPECT_EQ(tree.exists(name), !gone) << name;
    }
    EXPECT_TRUE(tree.exists("up/SUB.TXT"));
  }
}

// The refused file stands between the other two by name, and the refusal is told once for the
// whole command.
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
  // A missing folder gives the same message as a missing file. The tree is shared because no line
  // may delete anything.
  for (const auto* line : {"DEL C:\\UP\\*.ARJ", "DEL C:\\NODIR\\*.*", "DEL C:\\UP\\GAME.ZIP"}) {
    SCOPED_TRACE(line);
    EXPECT_EQ(tree.run(line).out, "File not found\r\n");
  }
  EXPECT_TRUE(tree.exists("up/A.TXT"));
}

// A batch file deletes each upload right after copying it; an upload whose
// copy failed is the only copy there is, and DEL leaves it.
TEST(CommandDeleteTest, AFileWhoseCopyFailedIsKept) {
  struct Case {
    std::string what;
    std::string batch;
    // The notice goes to standard error, ending in a bare line feed, while standard output stays
    // empty. It gives the folder as DEL wrote it and the file as the disk spells it: up\*.zip
    // yields up\GAME.ZIP.
    std::string err;
    bool gameKept;
  };
  const std::vector<Case> cases{
      {"named plainly", "COPY C:\\UP\\GAME.ZIP C:\\NODIR\\GAME.ZIP > NUL\r\nDEL C:\\UP\\GAME.ZIP\r\n",
       "C:\\UP\\GAME.ZIP kept: its copy to C:\\NODIR\\GAME.ZIP failed (Path not found)\n", true},
      {"matched by a wildcard, in another spelling",
       "COPY C:\\UP\\GAME.ZIP C:\\DL\\FOLDER.ZIP\\ > NUL\r\nDEL up\\*.zip\r\n",
       "up\\GAME.ZIP kept: its copy to C:\\DL\\FOLDER.ZIP\\GAME.ZIP failed (File creation error)\n", true},
      {"copied onto itself", "COPY C:\\UP\\GAME.ZIP C:\\UP > NUL\r\nDEL C:\\UP\\GAME.ZIP\r\n",
       "C:\\UP\\GAME.ZIP kept: its copy to C:\\UP\\GAME.ZIP failed (File cannot be copied onto itself)\n", true},
      {"a later copy succeeded",
       "COPY C:\\UP\\GAME.ZIP C:\\NODIR\\GAME.ZIP > NUL\r\nCOPY C:\\UP\\GAME.ZIP C:\\DL > NUL\r\nDEL C:\\UP\\*.ZIP\r\n", "",
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    CommandTree tree;
    tree.write("up/GAME.ZIP", "game");
    tree.write("up/AB.ZIP", "ab");
    // A folder named GAME.ZIP inside FOLDER.ZIP, which makes the copy into that folder fail.
    tree.mkdir("dl/FOLDER.ZIP/GAME.ZIP");
    // The copies and the DEL share one batch, and so one run of the interpreter.
    tree.write("RUN.BAT", "@ECHO OFF\r\n" + c.batch);
    const ProgramOutput result = tree.run("RUN.BAT");
    EXPECT_EQ(result.err, c.err);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(tree.exists("up/GAME.ZIP"), c.gameKept);
    // AB.ZIP was never copied, so a wildcard DEL removes it even while GAME.ZIP is kept; a DEL
    // naming GAME.ZIP leaves it alone.
    EXPECT_EQ(tree.exists("up/AB.ZIP"), c.batch.find("*.") == std::string::npos) << "the other matches still go";
  }
}

}  // namespace
}  // namespace quild::test
