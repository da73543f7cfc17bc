/*
 * Checks how normaliseName turns a DOS name into a full upper-case one with drive and folders, or
 * refuses it with error 64 for a bad name or 68 for a missing drive. The run supplies the disk:
 * its first path is the root of drive C and its second the current folder, from which relative
 * names are completed.
 */
#include "runtime/FileNames.h"

#include <gtest/gtest.h>

#include "support/InProcessRun.h"
#include "support/TempTree.h"

namespace quild {
namespace {

using test::failureOf;

TEST(FileNames, NormalisedForms) {
  test::TempTree tree;
  tree.mkdir("opus/upload");
  test::InProcessRun run(tree.root(), tree.path("opus/upload"));
  auto& disk = run.host().disk;
  // A name without a point spills into the extension after eight letters, and a long extension is
  // cut to three. Forward slashes stay as they are, and so do wildcards.
  const struct {
    const char* name;
    const char* normalised;
  } cases[] = {
      {"c:\\a\\..\\b\\x.txt", "C:\\B\\X.TXT"},
      {"files.bbs", "C:\\OPUS\\UPLOAD\\FILES.BBS"},
      {"..\\quild.ctl", "C:\\OPUS\\QUILD.CTL"},
      {".\\x", "C:\\OPUS\\UPLOAD\\X"},
      {"/tmp/a.b", "C:/TMP/A.B"},
      {"c:\\dir\\", "C:\\DIR\\"},
      {"abcdefghij", "C:\\OPUS\\UPLOAD\\ABCDEFGH.IJ"},
      {"a.long", "C:\\OPUS\\UPLOAD\\A.LON"},
      {"*.bat", "C:\\OPUS\\UPLOAD\\*.BAT"},
      {"c:x", "C:\\OPUS\\UPLOAD\\X"},
  };
  for (const auto& c : cases) EXPECT_EQ(normaliseName(Text(c.name), disk).bytes(), c.normalised) << c.name;
}

TEST(FileNames, Refusals) {
  test::TempTree tree;
  test::InProcessRun run(tree.root(), tree.root());
  auto& disk = run.host().disk;
  // "c:\..\x" climbs above the root. The last name is well formed, but there is no drive Q, hence
  // 68 and not 64.
  const struct {
    std::string name;
    int error;
  } cases[] = {
      {"longfilename.txt", 64},
      {"c:\\..\\x", 64},
      {"a.b.c", 64},
      {".hidden", 64},
      {"a+b", 64},
      {"a;b", 64},
      {"x\ty", 64},
      {"q:x.txt", 68},
  };
  for (const auto& c : cases) EXPECT_EQ(failureOf([&] { normaliseName(Text(c.name), disk); }), c.error) << c.name;
}

TEST(FileNames, CurrentFolderNamesAreTakenAsTheyAre) {
  test::TempTree tree;
  // Typed as a name this would be refused for its several points, as "a.b.c" is; a folder that is
  // already current is not held to that form.
  const std::string folder = "a.long.folder.name";
  tree.mkdir(folder);
  test::InProcessRun run(tree.root(), tree.path(folder));
  EXPECT_EQ(normaliseName(Text("x"), run.host().disk).bytes(), "C:\\A.LONG.FOLDER.NAME\\X");
}

TEST(FileNames, ALongCurrentFolderStillMeetsTheLimit) {
  test::TempTree tree;
  const std::string folder = std::string(119, 'f');
  tree.mkdir(folder);
  test::InProcessRun run(tree.root(), tree.path(folder));
  // "C:\" is 3, the folder 119, the next backslash 1 and "abc.de" 6: 129 in all. One more letter
  // makes 130.
  EXPECT_EQ(normaliseName(Text("abc.de"), run.host().disk).size(), 129u);
  EXPECT_EQ(failureOf([&] { normaliseName(Text("abcd.de"), run.host().disk); }), 64);
}

TEST(FileNames, NameLimitIs129) {
  test::TempTree tree;
  test::InProcessRun run(tree.root(), tree.root());
  // 2 + 13 * 9 + 10 = 129. The "Y" added below still leaves a proper three-letter extension, so
  // only the length can be refused.
  std::string name = "C:";
  for (int i = 0; i < 13; ++i) name += "\\ABCDEFGH";
  name += "\\ABCDEF.XY";
  ASSERT_EQ(name.size(), 129u);
  EXPECT_EQ(normaliseName(Text(name), run.host().disk).bytes(), name);
  EXPECT_EQ(failureOf([&] { normaliseName(Text(name + "Y"), run.host().disk); }), 64);
}

}  // namespace
}  // namespace quild
