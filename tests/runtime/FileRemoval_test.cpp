/*
 * Deletes files by DOS name or pattern in a temporary tree and checks both the error number and
 * what is left on disk. The second half matters as much as the first, since a pattern may delete
 * some files before it fails.
 */
#include "runtime/FileRemoval.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "support/InProcessRun.h"
#include "support/TempTree.h"

namespace quild {
namespace {

using test::failureOf;

class FileRemovalTest : public ::testing::Test {
 protected:
  test::TempTree tree;
  test::InProcessRun run{tree.root(), tree.root()};
  // Gives 0 when the removal succeeds, otherwise the number of the error.
  int remove(const char* pattern) {
    return failureOf([&] { removeFile(run.context(), Text(pattern)); });
  }
};

TEST_F(FileRemovalTest, PatternsDeleteEveryOrdinaryMatch) {
  // "d.bats" must not be cut to D.BAT and matched, though a typed name would be cut that way.
  for (const char* name : {"a.bat", "B.BAT", "c.txt", "longername.bat", "d.bats"}) tree.write(name, "x");
  tree.mkdir("dir.bat");
  EXPECT_EQ(remove("*.BAT"), 0);
  EXPECT_FALSE(tree.exists("a.bat"));
  EXPECT_FALSE(tree.exists("B.BAT"));
  EXPECT_TRUE(tree.exists("c.txt"));
  EXPECT_TRUE(tree.exists("longername.bat"));  // not an 8.3 name: never matched
  EXPECT_TRUE(tree.exists("d.bats"));
  EXPECT_TRUE(tree.exists("dir.bat"));
  EXPECT_EQ(remove("c:\\c.t?t"), 0);
  EXPECT_FALSE(tree.exists("c.txt"));
}

TEST_F(FileRemovalTest, Failures) {
  tree.write("ro.bat", "x");
  ::chmod(tree.path("ro.bat").c_str(), 0444);
  tree.write("open.bat", "x");
  // Stays open during the cases below, so "open.bat" is refused in either case of letters.
  run.context().files.openForReading(Text("open.bat"), Int16(1));
  // A missing folder gives 53, just as a missing file does.
  const struct {
    const char* pattern;
    int error;
  } cases[] = {
      {"gone.bat", 53}, {"nowhere\\x.bat", 53}, {"ro.bat", 75}, {"open.bat", 55},
      {"OPEN.BAT", 55}, {"a+b.bat", 64},      {"q:\\x.bat", 68},
  };
  for (const auto& c : cases) EXPECT_EQ(remove(c.pattern), c.error) << c.pattern;
  EXPECT_TRUE(tree.exists("ro.bat"));
  EXPECT_TRUE(tree.exists("open.bat"));
}

TEST_F(FileRemovalTest, FilesDeletedBeforeAFailureStayDeleted) {
  tree.write("a.bat", "x");
  tree.write("b.bat", "x");
  ::chmod(tree.path("b.bat").c_str(), 0444);
  // Matches are taken in the order a, b, c; the work stops at the read-only b.bat, so this one is
  // never reached.
  tree.write("c.bat", "x");
  EXPECT_EQ(remove("*.bat"), 75);
  EXPECT_FALSE(tree.exists("a.bat"));
  EXPECT_TRUE(tree.exists("b.bat"));
  EXPECT_TRUE(tree.exists("c.bat"));
}

}  // namespace
}  // namespace quild
