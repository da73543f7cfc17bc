/*
 * Checks COPY through the interpreter, comparing its closing count, the copied bytes and the names
 * in the folders. The fixture gives each test a fresh tree with one upload and an empty target
 * folder. Contents and folder entries are checked separately, so that a stray temporary file or a
 * second spelling of a name shows as well as wrong bytes.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "command/CommandRun.h"

namespace quild::test {
namespace {

constexpr std::string_view kCopied = "        1 file(s) copied\r\n";
constexpr std::string_view kNoneCopied = "        0 file(s) copied\r\n";

// 14 bytes with a line end, the end mark \x1a, a NUL and \xff, so a copy that treated the file as
// text would show. The length keeps the NUL from cutting the string short.
const std::string kUpload = std::string("PK\x03\x04\r\n\x1a\0\xff tail", 14);

// Names exactly as the disk spells them, folders included, which CommandTree::files() leaves out.
std::set<std::string> entriesOf(const CommandTree& tree, std::string_view folder) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(tree.tree().path(folder))) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

class CommandCopyTest : public ::testing::Test {
 protected:
  CommandCopyTest() {
    tree.write("up/GAME.ZIP", kUpload);
    tree.mkdir("dl");
  }
  CommandTree tree;
};

TEST_F(CommandCopyTest, CopiesTheBytesUnderTheNameAsWritten) {
  const ProgramOutput result = tree.run("Copy C:\\UP\\game.zip C:\\DL\\game.zip");
  EXPECT_EQ(result.out, kCopied);
  EXPECT_EQ(tree.read("dl/game.zip"), kUpload);
  EXPECT_EQ(entriesOf(tree, "dl"), std::set<std::string>{"game.zip"});  // no temporary file left
  EXPECT_EQ(tree.read("up/GAME.ZIP"), kUpload);
}

// The copy is named Game.Zip, as the command spells it, though the disk has GAME.ZIP. With no
// target at all, the current folder is meant.
TEST_F(CommandCopyTest, IntoAFolderTheFileKeepsTheSourceName) {
  struct Case {
    std::string line;
    std::string folder;
  };
  for (const auto& c : {Case{"COPY C:\\UP\\Game.Zip C:\\DL", ""}, Case{"COPY C:\\UP\\Game.Zip c:\\dl\\", ""},
                        Case{"COPY ..\\UP\\Game.Zip .", "dl"}, Case{"COPY C:\\UP\\Game.Zip", "dl"}}) {
    SCOPED_TRACE(c.line);
    // Without this the copy of the case before could pass for this one's. Removing a file that is
    // not there, as in the first round, is no error.
    std::filesystem::remove(tree.tree().path("dl/Game.Zip"));
    EXPECT_EQ(tree.run(c.line, c.folder).out, kCopied);
    EXPECT_EQ(tree.read("dl/Game.Zip"), kUpload);
    EXPECT_EQ(entriesOf(tree, "dl"), std::set<std::string>{"Game.Zip"});
  }
}

TEST_F(CommandCopyTest, ReplacesAnExistingTargetInWhateverCaseItHas) {
  // The old content is longer than the upload, so bytes left over from it would show.
  tree.write("dl/GAME.ZIP", "an older, longer upload of the same name");
  EXPECT_EQ(tree.run("COPY C:\\UP\\GAME.ZIP C:\\DL\\game.zip").out, kCopied);
  EXPECT_EQ(tree.read("dl/GAME.ZIP"), kUpload);
  EXPECT_EQ(entriesOf(tree, "dl"), std::set<std::string>{"GAME.ZIP"});
}

TEST_F(CommandCopyTest, AFailedCopyChangesNothing) {
  tree.write("dl/LOCKED.ZIP", "kept");
  tree.setMode("dl/LOCKED.ZIP", std::filesystem::perms::owner_read);
  // A folder where the copy would go, so copying into C:\DL cannot create the file.
  tree.mkdir("dl/GAME.ZIP");
  struct Case {
    std::string line;
    std::string message;
  };
  const std::vector<Case> cases{
      {"COPY C:\\UP\\NONE.ZIP C:\\DL", "File not found - C:\\UP\\NONE.ZIP\r\n"},
      {"COPY C:\\UP C:\\DL", "File not found - C:\\UP\r\n"},
      {"COPY C:\\UP\\GAME.ZIP C:\\NODIR\\GAME.ZIP", "Path not found\r\n"},
      {"COPY C:\\UP\\GAME.ZIP C:\\NODIR\\", "Path not found\r\n"},
      {"COPY C:\\UP\\GAME.ZIP C:\\UP\\game.zip", "File cannot be copied onto itself\r\n"},
      {"COPY C:\\UP\\GAME.ZIP C:\\UP", "File cannot be copied onto itself\r\n"},
      {"COPY C:\\UP\\GAME.ZIP C:\\DL\\LOCKED.ZIP", "Access denied\r\n"},
      {"COPY C:\\UP\\GAME.ZIP C:\\DL", "File creation error\r\n"},  // a folder of that name
      {"COPY C:\\UP\\GAME.ZIP Q:\\GAME.ZIP", "Invalid drive\r\n"},
  };
  // One snapshot serves all the cases, as each must leave the tree as it found it.
  const auto before = tree.files();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(tree.run(c.line).out, c.message + std::string(kNoneCopied));
    EXPECT_EQ(tree.files(), before);
    EXPECT_EQ(entriesOf(tree, "dl"), (std::set<std::string>{"LOCKED.ZIP", "GAME.ZIP"}));
    EXPECT_EQ(entriesOf(tree, "up"), std::set<std::string>{"GAME.ZIP"});
  }
}

// The bytes go nowhere but count as copied, and no file called NUL appears.
TEST_F(CommandCopyTest, CopiesIntoNul) {
  const auto before = tree.files();
  EXPECT_EQ(tree.run("COPY C:\\UP\\GAME.ZIP NUL").out, kCopied);
  EXPECT_EQ(tree.files(), before);
}

}  // namespace
}  // namespace quild::test
