/*
 * Checks how DriveMap turns QUILD_DRIVE_x settings into drive roots, and how a host folder is
 * traced back to a drive and a DOS path. Most tests go through mapOf, which leaves folder names as
 * they are, so no real folders are needed.
 */
#include "platform/DriveMap.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace quild::platform {
namespace {

// Stands in for the step that makes a folder canonical.
std::string asWritten(const std::string& folder) { return folder; }

DriveMap mapOf(const std::vector<std::string>& environment) {
  return DriveMap::fromEnvironment(environment, asWritten);
}

TEST(DriveMapTest, LettersComeFromTheEnvironment) {
  // D loses its trailing slash but Z keeps "/", which is the whole root. The other entries are
  // ignored: a relative or empty folder, two letters, a prefix that is not at the start, and no
  // equals sign.
  const DriveMap drives = mapOf({
      "PATH=/usr/bin",
      "QUILD_DRIVE_D=/srv/files/",
      "QUILD_DRIVE_E=relative/folder",
      "QUILD_DRIVE_F=",
      "QUILD_DRIVE_GH=/srv/gh",
      "XQUILD_DRIVE_H=/srv/h",
      "QUILD_DRIVE_I/srv/i",
      "QUILD_DRIVE_Z=/",
  });
  const struct {
    char letter;
    std::optional<std::string> root;
  } cases[] = {
      {'C', "/"},          // the host's root when not remapped
      {'D', "/srv/files"}, {'d', "/srv/files"},
      {'E', std::nullopt},  // not an absolute folder
      {'F', std::nullopt}, {'G', std::nullopt}, {'H', std::nullopt}, {'I', std::nullopt},
      {'Z', "/"},          {'A', std::nullopt}, {'1', std::nullopt}, {':', std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(drives.root(c.letter), c.root) << c.letter;
}

TEST(DriveMapTest, DriveCCanBeRemappedButNotToARelativeFolder) {
  EXPECT_EQ(mapOf({"QUILD_DRIVE_C=/srv/bbs"}).root('C'), "/srv/bbs");
  // A refused value leaves C at its default root.
  EXPECT_EQ(mapOf({"QUILD_DRIVE_C=bbs"}).root('C'), "/");
}

TEST(DriveMapTest, FoldersAreTakenInTheirCanonicalForm) {
  const DriveMap drives = DriveMap::fromEnvironment({"QUILD_DRIVE_D=/link"}, [](const std::string& folder) {
    return folder == "/link" ? std::string("/srv/real/") : folder;
  });
  // The slash is trimmed after the canonical form is taken: "/link" becomes "/srv/real/", then
  // "/srv/real".
  EXPECT_EQ(drives.root('D'), "/srv/real");
}

TEST(DriveMapTest, TheInnermostFolderHoldsADirectory) {
  // E lies inside D, so /srv/bbs/files/area1 fits C, D and E; the longest root wins.
  const DriveMap drives = mapOf({"QUILD_DRIVE_D=/srv/bbs", "QUILD_DRIVE_E=/srv/bbs/files"});
  const struct {
    const char* hostDirectory;
    char drive;
    const char* relative;
  } cases[] = {
      {"/", 'C', ""},
      {"/home/sysop", 'C', "HOME\\SYSOP"},
      {"/srv/bbs", 'D', ""},
      {"/srv/bbs/upload/New", 'D', "UPLOAD\\NEW"},
      {"/srv/bbs/LongFolderName", 'D', "LONGFOLDERNAME"},  // not cut to 8.3
      {"/srv/bbs/files", 'E', ""},
      {"/srv/bbs/files/area1", 'E', "AREA1"},
      {"/srv/bbsx", 'C', "SRV\\BBSX"},  // a longer name is not inside /srv/bbs
  };
  for (const auto& c : cases) {
    EXPECT_EQ(drives.driveHolding(c.hostDirectory), c.drive) << c.hostDirectory;
    EXPECT_EQ(drives.relativeOnDrive(c.drive, c.hostDirectory), c.relative) << c.hostDirectory;
  }
}

TEST(DriveMapTest, ADirectoryOutsideEveryDriveBelongsToNone) {
  const DriveMap drives = mapOf({"QUILD_DRIVE_C=/srv/bbs"});
  EXPECT_EQ(drives.driveHolding("/home/sysop"), std::nullopt);
  // An empty result also stands for a drive's own root, so driveHolding has to tell the two apart.
  EXPECT_EQ(drives.relativeOnDrive('C', "/home/sysop"), "");
  EXPECT_EQ(drives.driveHolding("/srv/bbs/upload"), 'C');
}

}  // namespace
}  // namespace quild::platform
