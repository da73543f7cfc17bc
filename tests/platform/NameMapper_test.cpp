/*
 * Maps DOS names to host paths in a small tree and checks the path and the DOS error that come
 * back together. The fixture makes the tree drive C and its folder d drive D, so D lies inside C.
 * Its map() builds a new mapper on each call, and a mapper goes by the process's current folder,
 * so a test that needs another folder enters it with CurrentFolder first. Several tests keep names
 * that differ only in case side by side, which takes a file system that tells case apart.
 */
#include "platform/NameMapper.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <optional>
#include <vector>

#include "support/TempTree.h"

namespace quild::platform {
namespace {

// Makes `folder` the current directory for as long as it lives.
class CurrentFolder {
 public:
  // saved_ gets its value before the body changes the folder; the other way round it would hold
  // the new folder and nothing would be put back. The current folder belongs to the whole process,
  // so one left behind would shift relative names in later tests.
  explicit CurrentFolder(const std::filesystem::path& folder) : saved_(std::filesystem::current_path()) {
    std::filesystem::current_path(folder);
  }
  ~CurrentFolder() { std::filesystem::current_path(saved_); }
  // A copy would put the saved folder back a second time, when another object may have moved on
  // since.
  CurrentFolder(const CurrentFolder&) = delete;
  CurrentFolder& operator=(const CurrentFolder&) = delete;

 private:
  std::filesystem::path saved_;
};

class NameMapperTest : public ::testing::Test {
 protected:
  NameMapperTest() {
    tree.write("opus/upload/files.bbs", "x");
    tree.write("opus/upload/Readme.TXT", "x");
    tree.write("files/area1/new.zip", "x");
    tree.mkdir("d/sub");
  }

  std::string at(std::string_view relative) const { return tree.path(relative).string(); }
  // A mapper made now, in the current folder of this moment.
  static NameMapper mapperFor(const std::vector<std::string>& environment) {
    // The function handed in returns each folder as it was spelled, so mapped paths can be
    // compared byte for byte with those of at().
    return NameMapper(DriveMap::fromEnvironment(environment, [](const std::string& folder) { return folder; }));
  }
  NameMapper mapper() const { return mapperFor({"QUILD_DRIVE_C=" + at(""), "QUILD_DRIVE_D=" + at("d")}); }
  HostName map(std::string_view name) const { return mapper().map(name); }

  test::TempTree tree;
};

TEST_F(NameMapperTest, PartsFindHostEntriesRegardlessOfCase) {
  const struct {
    const char* name;
    const char* found;
  } cases[] = {
      {"C:\\OPUS\\UPLOAD\\FILES.BBS", "opus/upload/files.bbs"},
      {"c:/Opus/upload\\Files.bbs", "opus/upload/files.bbs"},  // either separator, any case
      {"C:\\OPUS\\UPLOAD\\README.TXT", "opus/upload/Readme.TXT"},
      {"\\FILES\\AREA1\\NEW.ZIP", "files/area1/new.zip"},
      {"C:\\OPUS\\.\\UPLOAD\\..\\UPLOAD\\FILES.BBS", "opus/upload/files.bbs"},
      {"C:\\GONE\\..\\OPUS\\UPLOAD\\FILES.BBS", "opus/upload/files.bbs"},  // ".." resolved as written
      {"C:\\OPUS\\UPLOAD\\", "opus/upload"},
      {"D:\\SUB", "d/sub"},
  };
  for (const auto& c : cases) {
    const HostName mapped = map(c.name);
    EXPECT_EQ(mapped.error, DosError::None) << c.name;
    EXPECT_EQ(mapped.path, at(c.found)) << c.name;
    EXPECT_FALSE(mapped.device) << c.name;
  }
  EXPECT_EQ(map("C:\\").path, tree.root().string());
}

// Capitals sort before small letters in byte order, so the three files rank MIXED.txt, Mixed.TXT,
// mixed.txt. The name mixed.TXT is none of them exactly and therefore gets MIXED.txt, whatever
// order the folder lists them in.
TEST_F(NameMapperTest, AnExactMatchComesFirstThenTheFirstInByteOrder) {
  for (const char* name : {"mixed.txt", "Mixed.TXT", "MIXED.txt"}) tree.write(name, name);
  EXPECT_EQ(map("C:\\mixed.txt").path, at("mixed.txt"));
  EXPECT_EQ(map("C:\\Mixed.TXT").path, at("Mixed.TXT"));
  EXPECT_EQ(map("C:\\mixed.TXT").path, at("MIXED.txt"));
}

// The error and the path are both filled in here: a caller that wants to create the file uses the
// path. Folders that exist take the host's spelling (UPLOAD becomes upload), while the missing
// last part keeps the case it was asked for in.
TEST_F(NameMapperTest, AMissingFileMapsToWhereItWouldBeCreated) {
  const HostName missing = map("C:\\opus\\UPLOAD\\NewFile.Txt");
  EXPECT_EQ(missing.error, DosError::FileNotFound);
  EXPECT_EQ(missing.path, at("opus/upload/NewFile.Txt"));
}

// PathNotFound is for a name whose folder part fails, also through an empty part between two
// separators. OPUS\..\.. shows the count: the first ".." is back at the root, the second would
// leave it. A drive that is not mapped, or is no letter, fails as InvalidDrive before any folder
// matters.
TEST_F(NameMapperTest, RefusedNames) {
  tree.write("ordinary", "x");
  const struct {
    const char* name;
    DosError error;
  } cases[] = {
      {"C:\\GONE\\FILES.BBS", DosError::PathNotFound},
      {"C:\\ORDINARY\\FILES.BBS", DosError::PathNotFound},  // a file is no folder
      {"C:\\OPUS\\\\UPLOAD\\FILES.BBS", DosError::PathNotFound},
      {"C:\\..\\FILES.BBS", DosError::PathNotFound},  // above the drive's root
      {"C:\\OPUS\\..\\..\\FILES.BBS", DosError::PathNotFound},
      {"Q:\\FILES.BBS", DosError::InvalidDrive},
      {"q:FILES.BBS", DosError::InvalidDrive},
      {"1:\\FILES.BBS", DosError::InvalidDrive},
  };
  for (const auto& c : cases) EXPECT_EQ(map(c.name).error, c.error) << c.name;
}

// The variable is set, so E is a drive and the error is not InvalidDrive; what is missing is the
// folder, even for its root. Its current directory is therefore an empty string, where an unmapped
// drive gives nullopt.
TEST_F(NameMapperTest, ADriveWhoseFolderIsMissingHasNoFolderToHoldFiles) {
  const NameMapper missing = mapperFor({"QUILD_DRIVE_E=" + at("gone")});
  for (const char* name : {"E:\\NEW.TXT", "E:NEW.TXT", "E:\\", "E:\\SUB\\NEW.TXT"}) {
    EXPECT_EQ(missing.map(name).error, DosError::PathNotFound) << name;
  }
  EXPECT_EQ(missing.currentDirectory('E'), "");
}

// The host files really have * and ? in their names, so a plain comparison would find them. A
// wildcard in the last part ends as FileNotFound, one in a folder part as PathNotFound.
TEST_F(NameMapperTest, WildcardsNeverMatchAHostNameLiterally) {
  tree.write("opus/upload/a*.txt", "x");
  tree.write("opus/upload/b?.txt", "x");
  tree.write("dir?/x.txt", "x");
  const struct {
    std::string name;
    DosError error;
  } cases[] = {
      {"C:\\OPUS\\UPLOAD\\A*.TXT", DosError::FileNotFound},
      {"C:\\OPUS\\UPLOAD\\b?.txt", DosError::FileNotFound},
      {"C:\\OPUS\\UPLOAD\\*.*", DosError::FileNotFound},
      {"C:\\DIR?\\X.TXT", DosError::PathNotFound},
      {"C:\\dir?\\x.txt", DosError::PathNotFound},
  };
  for (const auto& c : cases) EXPECT_EQ(map(c.name).error, c.error) << c.name;
  // Not even as a host path that exists as written.
  const NameMapper onHostRoot = mapperFor({});
  EXPECT_EQ(onHostRoot.map(at("opus/upload/a*.txt")).error, DosError::PathNotFound);
  EXPECT_EQ(onHostRoot.map(at("dir?/x.txt")).error, DosError::PathNotFound);
}

// The folder must exist as spelled for a name to count as a host path; the last part may be
// missing, which gives FileNotFound and the path to create.
TEST_F(NameMapperTest, AHostPathWhoseFolderExistsIsAHostPath) {
  tree.write("Host/Exact.Name", "x");
  EXPECT_EQ(map(at("Host/Exact.Name")).path, at("Host/Exact.Name"));
  EXPECT_EQ(map(at("Host/EXACT.NAME")).path, at("Host/Exact.Name"));  // its last part in any case
  const HostName fresh = map(at("Host/New.Log"));
  EXPECT_EQ(fresh.error, DosError::FileNotFound);
  EXPECT_EQ(fresh.path, at("Host/New.Log"));
  // One whose folder does not exist is a DOS name on the current drive.
  EXPECT_EQ(map("/OPUS/UPLOAD/FILES.BBS").path, at("opus/upload/files.bbs"));
}

// Every part of a DOS name is fitted to 8.3 before it is looked for, as QUILD
// fits the names of its control file: the probe and the open find the same.
TEST_F(NameMapperTest, PartsAreFittedToEightThreeFirst) {
  // INCOMINGFILES is cut to its first eight letters, and the next three become the extension:
  // INCOMING.FIL. The folder incomingfiles is thus passed over even by a name that spells it in
  // full.
  tree.write("incomingfiles/files.bbs", "x");
  tree.write("incoming.fil/files.bbs", "x");
  EXPECT_EQ(map("C:\\INCOMINGFILES\\FILES.BBS").path, at("incoming.fil/files.bbs"));
  EXPECT_EQ(map("C:\\INCOMING.FIL\\FILES.BBS").path, at("incoming.fil/files.bbs"));
  tree.write("longname.txt", "x");
  // The extension TEXT is cut to TEX, so longname.txt is no match and the path to create carries
  // the fitted name, not the one asked for.
  EXPECT_EQ(map("C:\\LONGNAME.TEXT").path, at("LONGNAME.TEX"));
  EXPECT_EQ(map("C:\\LONGNAME.TEXT").error, DosError::FileNotFound);
  EXPECT_EQ(map("C:\\A;B\\X").error, DosError::PathNotFound);
  EXPECT_EQ(map("C:\\A;B").error, DosError::FileNotFound);
}

// A board at /srv/bbs with a copy at /srv/BBS beside it: a run in /srv/bbs
// finds its own files, however its names spell the folder.
TEST_F(NameMapperTest, TheCurrentFolderIsNeverWalkedAgainFromTheRoot) {
  // The copy's names match \BBS\UP\FILES.BBS exactly, so a search from the root would prefer them.
  // Its text differs from ours only to tell the two apart; the checks compare paths.
  tree.write("bbs/up/files.bbs", "ours");
  tree.write("BBS/UP/FILES.BBS", "the copy's");
  tree.write("bbs/dohatch.bat", "ours");
  const CurrentFolder inside(tree.path("bbs/up"));
  const NameMapper names = mapper();
  EXPECT_EQ(names.currentDirectory('C'), "BBS\\UP");
  for (const char* name : {"FILES.BBS", "C:\\BBS\\UP\\FILES.BBS", "\\BBS\\UP\\FILES.BBS", "c:/bbs/up/files.bbs",
                           "..\\UP\\FILES.BBS"}) {
    EXPECT_EQ(names.map(name).path, at("bbs/up/files.bbs")) << name;
  }
  // The folders above the current one are kept as well: dohatch.bat exists only in bbs, and a walk
  // that entered BBS would miss it.
  for (const char* name : {"..\\DOHATCH.BAT", "C:\\BBS\\DOHATCH.BAT"}) {
    EXPECT_EQ(names.map(name).path, at("bbs/dohatch.bat")) << name;
  }
}

// The extension and the folder do not matter for a device, but the name before the dot must match
// whole: NULL and CONFIG.SYS are ordinary names.
TEST_F(NameMapperTest, NulAndConAreDevicesInAnyFolder) {
  tree.write("opus/prn", "x");
  const struct {
    const char* name;
    const char* device;
  } cases[] = {
      {"NUL", "/dev/null"},          {"nul.txt", "/dev/null"},         {"C:\\OPUS\\NUL", "/dev/null"},
      {"D:\\SUB\\Nul.Bat", "/dev/null"}, {"CON", "/dev/tty"},          {"C:\\OPUS\\con.log", "/dev/tty"},
  };
  for (const auto& c : cases) {
    const HostName mapped = map(c.name);
    EXPECT_EQ(mapped.error, DosError::None) << c.name;
    EXPECT_EQ(mapped.path, c.device) << c.name;
    EXPECT_TRUE(mapped.device) << c.name;
  }
  // Other DOS device names are ordinary names here.
  for (const char* name : {"PRN", "AUX", "COM1", "LPT1", "NULL", "CONFIG.SYS", "CLOCK$"}) {
    EXPECT_FALSE(map(std::string("C:\\") + name).device) << name;
  }
  EXPECT_EQ(map("C:\\OPUS\\PRN").path, at("opus/prn"));
}

TEST_F(NameMapperTest, TheCurrentDriveHoldsTheHostsCurrentDirectory) {
  const struct {
    const char* folder;
    char drive;
    const char* onC;
    const char* onD;
  } cases[] = {
      {"", 'C', "", ""},
      {"opus/upload", 'C', "OPUS\\UPLOAD", ""},
      {"d", 'D', "D", ""},
      {"d/sub", 'D', "D\\SUB", "SUB"},
  };
  // Inside d both drives contain the current folder, and the deeper one, D, is the current drive.
  // C still reports its own view of the same place, D\SUB against SUB on D. A drive that does not
  // contain the folder is at its root, written as an empty string.
  for (const auto& c : cases) {
    const CurrentFolder inside(tree.path(c.folder));
    const NameMapper names = mapper();
    EXPECT_EQ(names.currentDrive(), c.drive) << c.folder;
    EXPECT_EQ(names.currentDirectory('C'), c.onC) << c.folder;
    EXPECT_EQ(names.currentDirectory('d'), c.onD) << c.folder;
    EXPECT_EQ(names.currentDirectory('Q'), std::nullopt) << c.folder;
  }
}

TEST_F(NameMapperTest, OutsideEveryDriveTheCurrentDriveIsCAtItsRoot) {
  const test::TempTree elsewhere;
  const CurrentFolder outside(elsewhere.root());
  EXPECT_EQ(mapper().currentDrive(), 'C');
  EXPECT_EQ(mapper().currentDirectory('C'), "");
  EXPECT_EQ(map("opus\\upload\\files.bbs").path, at("opus/upload/files.bbs"));
}

// A drive letter without a separator after it means that drive's current directory, so
// C:README.TXT is looked for in opus/upload. From there two ".." reach the root of C, and a third
// is refused.
TEST_F(NameMapperTest, RelativeNamesStartInTheDrivesCurrentDirectory) {
  const CurrentFolder inside(tree.path("opus/upload"));
  const struct {
    const char* name;
    const char* found;
  } cases[] = {
      {"files.bbs", "opus/upload/files.bbs"},
      {"C:README.TXT", "opus/upload/Readme.TXT"},
      {".\\FILES.BBS", "opus/upload/files.bbs"},
      {"..\\..\\FILES\\AREA1\\NEW.ZIP", "files/area1/new.zip"},
      {"\\FILES\\AREA1", "files/area1"},
      {"D:SUB", "d/sub"},  // D: is at its root
  };
  for (const auto& c : cases) {
    const HostName mapped = map(c.name);
    EXPECT_EQ(mapped.error, DosError::None) << c.name;
    EXPECT_EQ(mapped.path, at(c.found)) << c.name;
  }
  EXPECT_EQ(map("..\\..\\..\\FILES.BBS").error, DosError::PathNotFound);
}

}  // namespace
}  // namespace quild::platform
