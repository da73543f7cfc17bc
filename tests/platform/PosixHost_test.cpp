#include "platform/PosixHost.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <string>
#include <vector>

#include "support/TempTree.h"

namespace quild::platform {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

class PosixHostTest : public ::testing::Test {
 protected:
  // Everything the handle delivers until its end.
  std::string readAll(int handle) {
    std::string all;
    std::array<char, 512> buffer;
    for (;;) {
      const IoResult got = host.read(handle, buffer);
      EXPECT_EQ(got.error, DosError::None);
      if (got.error != DosError::None || got.count == 0) return all;
      all.append(buffer.data(), got.count);
    }
  }

  // The content of the DOS file `name`, or a mark for a refused open.
  std::string contentOf(std::string_view name) {
    const OpenResult opened = host.open(name, Access::Read);
    if (opened.error != DosError::None) return "<refused>";
    std::string all = readAll(opened.handle);
    EXPECT_EQ(host.close(opened.handle), DosError::None);
    return all;
  }

  DosError put(std::string_view name, std::string_view bytes) {
    const OpenResult opened = host.open(name, Access::Write);
    if (opened.error != DosError::None) return opened.error;
    EXPECT_EQ(host.write(opened.handle, bytes).count, bytes.size());
    return host.close(opened.handle);
  }

  std::vector<std::string> entries() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(tree.root())) {
      names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }

  void makeReadOnly(std::string_view relative, mode_t mode = 0444) { ::chmod(tree.path(relative).c_str(), mode); }

  test::TempTree tree;
  PosixHost host{{}, {"QUILD_DRIVE_C=" + tree.root().string()}};
};

TEST_F(PosixHostTest, FilesAreReadAndWrittenByteForByte) {
  tree.write("opus/upload/files.bbs", std::string("abc\r\n\x1a\0z", 8));
  EXPECT_EQ(contentOf("C:\\OPUS\\UPLOAD\\FILES.BBS"), std::string("abc\r\n\x1a\0z", 8));
  const OpenResult opened = host.open("c:/opus/upload/files.bbs", Access::Read);
  ASSERT_EQ(opened.error, DosError::None);
  EXPECT_FALSE(opened.isDevice);
  std::array<char, 3> small;
  EXPECT_EQ(host.read(opened.handle, small).count, 3u);
  EXPECT_EQ(std::string(small.data(), 3), "abc");
  EXPECT_EQ(host.close(opened.handle), DosError::None);
}

TEST_F(PosixHostTest, AFileOpenedForWritingKeepsItsContentsUntilCut) {
  tree.write("old.txt", "1234567");
  EXPECT_EQ(put("C:\\OLD.TXT", "ab"), DosError::None);
  EXPECT_EQ(tree.read("old.txt"), "ab34567");
  const OpenResult opened = host.open("C:\\OLD.TXT", Access::Write);
  ASSERT_EQ(opened.error, DosError::None);
  EXPECT_EQ(host.write(opened.handle, "xy").count, 2u);
  EXPECT_EQ(host.truncate(opened.handle), DosError::None);
  EXPECT_EQ(host.write(opened.handle, "new").count, 3u);
  EXPECT_EQ(host.close(opened.handle), DosError::None);
  EXPECT_EQ(tree.read("old.txt"), "new");
}

TEST_F(PosixHostTest, CreationMakesAnEmptyFileUnderTheNameAsGiven) {
  tree.mkdir("opus/upload");
  tree.write("full.txt", "old contents");
  EXPECT_EQ(host.create("C:\\Opus\\Upload\\DOHATCH.BAT"), DosError::None);
  EXPECT_EQ(host.create("C:\\FULL.TXT"), DosError::None);
  EXPECT_TRUE(tree.exists("opus/upload/DOHATCH.BAT"));
  EXPECT_EQ(tree.read("opus/upload/DOHATCH.BAT"), "");
  EXPECT_EQ(tree.read("full.txt"), "");
  EXPECT_EQ(put("C:\\OPUS\\UPLOAD\\dohatch.bat", "@ECHO OFF\r\n"), DosError::None);
  EXPECT_EQ(tree.read("opus/upload/DOHATCH.BAT"), "@ECHO OFF\r\n");
}

TEST_F(PosixHostTest, MissingFilesFoldersAndDrives) {
  tree.write("here.txt", "x");
  const struct {
    const char* name;
    DosError error;
  } cases[] = {
      {"C:\\GONE.TXT", DosError::FileNotFound},
      {"C:\\GONE\\X.TXT", DosError::PathNotFound},
      {"C:\\HERE.TXT\\X.TXT", DosError::PathNotFound},
      {"Q:\\X.TXT", DosError::InvalidDrive},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(host.open(c.name, Access::Read).error, c.error) << c.name;
    EXPECT_EQ(host.open(c.name, Access::Write).error, c.error) << c.name;
    EXPECT_EQ(host.remove(c.name), c.error) << c.name;
    if (c.error != DosError::FileNotFound) {
      EXPECT_EQ(host.create(c.name), c.error) << c.name;
    }
  }
  EXPECT_THAT(entries(), ElementsAre("here.txt"));
}

TEST_F(PosixHostTest, AFileWithoutItsOwnersWriteBitIsReadOnlyEvenToRoot) {
  for (const mode_t mode : {0444, 0555, 0466}) {
    tree.write("ro.bbs", "kept");
    makeReadOnly("ro.bbs", mode);
    EXPECT_EQ(contentOf("C:\\RO.BBS"), "kept") << std::oct << mode;
    EXPECT_EQ(host.open("C:\\RO.BBS", Access::Write).error, DosError::AccessDenied) << std::oct << mode;
    EXPECT_EQ(host.create("C:\\RO.BBS"), DosError::AccessDenied) << std::oct << mode;
    EXPECT_EQ(host.remove("C:\\ro.bbs"), DosError::AccessDenied) << std::oct << mode;
    EXPECT_EQ(tree.read("ro.bbs"), "kept") << std::oct << mode;
    makeReadOnly("ro.bbs", 0644);
  }
  EXPECT_EQ(host.remove("C:\\RO.BBS"), DosError::None);
  EXPECT_FALSE(tree.exists("ro.bbs"));
}

TEST_F(PosixHostTest, ADirectoryIsNoFile) {
  tree.mkdir("upload");
  EXPECT_EQ(host.open("C:\\UPLOAD", Access::Read).error, DosError::AccessDenied);
  EXPECT_EQ(host.open("C:\\UPLOAD", Access::Write).error, DosError::AccessDenied);
  EXPECT_EQ(host.create("C:\\UPLOAD"), DosError::AccessDenied);
  EXPECT_EQ(host.remove("C:\\UPLOAD"), DosError::AccessDenied);
  EXPECT_EQ(host.open("C:\\", Access::Read).error, DosError::AccessDenied);
  EXPECT_TRUE(std::filesystem::is_directory(tree.path("upload")));
}

TEST_F(PosixHostTest, WildcardNamesAreRefusedEvenWhenSuchAFileExists) {
  tree.write("a*.txt", "x");
  tree.write("b?.txt", "x");
  for (const char* name : {"C:\\A*.TXT", "C:\\a*.txt", "C:\\B?.TXT", "C:\\*.*"}) {
    EXPECT_EQ(host.open(name, Access::Read).error, DosError::FileNotFound) << name;
    EXPECT_EQ(host.open(name, Access::Write).error, DosError::FileNotFound) << name;
    EXPECT_EQ(host.create(name), DosError::FileNotFound) << name;
    EXPECT_EQ(host.remove(name), DosError::FileNotFound) << name;
  }
  EXPECT_THAT(entries(), ElementsAre("a*.txt", "b?.txt"));
  EXPECT_EQ(tree.read("a*.txt"), "x");
}

TEST_F(PosixHostTest, NulTakesEverythingAndGivesNothing) {
  for (const char* name : {"NUL", "C:\\NUL.TXT", "c:\\opus\\nul"}) {
    const OpenResult reading = host.open(name, Access::Read);
    ASSERT_EQ(reading.error, DosError::None) << name;
    EXPECT_TRUE(reading.isDevice) << name;
    EXPECT_EQ(readAll(reading.handle), "") << name;
    EXPECT_EQ(host.close(reading.handle), DosError::None);
    const OpenResult writing = host.open(name, Access::Write);
    ASSERT_EQ(writing.error, DosError::None) << name;
    EXPECT_TRUE(writing.isDevice) << name;
    EXPECT_EQ(host.write(writing.handle, "abc").count, 3u) << name;
    EXPECT_EQ(host.truncate(writing.handle), DosError::None) << name;
    EXPECT_EQ(host.close(writing.handle), DosError::None);
    EXPECT_EQ(host.create(name), DosError::None) << name;
    EXPECT_EQ(host.remove(name), DosError::AccessDenied) << name;
  }
  EXPECT_THAT(entries(), IsEmpty());
}

TEST_F(PosixHostTest, OtherDosDeviceNamesAreOrdinaryFiles) {
  for (const char* name : {"PRN", "AUX", "COM1", "LPT1"}) {
    EXPECT_EQ(host.create(std::string("C:\\") + name), DosError::None) << name;
    EXPECT_EQ(put(std::string("C:\\") + name, name), DosError::None) << name;
    EXPECT_EQ(tree.read(name), name);
  }
}

TEST_F(PosixHostTest, AWriteOnAFullDiskStopsShortWithoutAnError) {
  const OpenResult full = host.open("/dev/full", Access::Write);
  ASSERT_EQ(full.error, DosError::None);
  const IoResult written = host.write(full.handle, "abc");
  EXPECT_EQ(written.error, DosError::None);
  EXPECT_EQ(written.count, 0u);
  EXPECT_EQ(host.close(full.handle), DosError::None);
}

TEST_F(PosixHostTest, ACharacterDeviceNamedByItsHostPathIsADevice) {
  const OpenResult opened = host.open("/dev/null", Access::Read);
  ASSERT_EQ(opened.error, DosError::None);
  EXPECT_TRUE(opened.isDevice);
  EXPECT_EQ(host.close(opened.handle), DosError::None);
}

class PosixHostFindTest : public PosixHostTest {
 protected:
  PosixHostFindTest() {
    for (const char* name : {"a.bat", "B.BAT", "c.txt", "readme", "longername.bat", "d.bats", "files.bbs",
                             "files.bak", "x y.bat", "area1/new.zip", "area1/Old.Zip", "area1/notes"}) {
      tree.write(name, "x");
    }
    tree.write("ro.bat", "x");
    makeReadOnly("ro.bat");
    tree.mkdir("dir.bat");
    tree.mkdir("sub");
    std::filesystem::create_symlink(tree.path("readme"), tree.path("link.bat"));
  }
};

TEST_F(PosixHostFindTest, MatchesOrdinaryShortNamesInUpperCase) {
  const struct {
    const char* pattern;
    std::vector<std::string> names;
  } cases[] = {
      {"C:\\*.BAT", {"B.BAT", "A.BAT", "LINK.BAT", "RO.BAT"}},
      {"c:\\*.bat", {"B.BAT", "A.BAT", "LINK.BAT", "RO.BAT"}},
      {"C:\\?.BAT", {"B.BAT", "A.BAT"}},
      {"C:\\*", {"README"}},
      {"C:\\FILES.B??", {"FILES.BAK", "FILES.BBS"}},
      {"C:\\FILES.BB?", {"FILES.BBS"}},
      {"C:\\*.*", {"B.BAT", "A.BAT", "C.TXT", "FILES.BAK", "FILES.BBS", "LINK.BAT", "README", "RO.BAT"}},
      {"C:\\AREA1\\*.ZIP", {"OLD.ZIP", "NEW.ZIP"}},
      {"c:/Area1/n*.zip", {"NEW.ZIP"}},
  };
  for (const auto& c : cases) {
    const FindResult found = host.find(c.pattern);
    EXPECT_EQ(found.error, DosError::None) << c.pattern;
    EXPECT_EQ(found.names, c.names) << c.pattern;
  }
}

TEST_F(PosixHostFindTest, NoMatchIsFileNotFound) {
  const struct {
    const char* pattern;
    DosError error;
  } cases[] = {
      {"C:\\X*.BAT", DosError::FileNotFound},
      {"C:\\LONGERNAME.BAT", DosError::FileNotFound},  // read as LONGERNA.BAT
      {"C:\\DIR.BAT", DosError::FileNotFound},
      {"C:\\SUB\\*.*", DosError::FileNotFound},
      {"C:\\GONE\\*.*", DosError::FileNotFound},
      {"C:\\README\\*.*", DosError::FileNotFound},
      {"Q:\\*.*", DosError::InvalidDrive},
  };
  for (const auto& c : cases) {
    const FindResult found = host.find(c.pattern);
    EXPECT_EQ(found.error, c.error) << c.pattern;
    EXPECT_THAT(found.names, IsEmpty()) << c.pattern;
  }
}

TEST_F(PosixHostFindTest, ADriveWithoutAFolderSearchesItsCurrentDirectory) {
  const FindResult found = host.find("C:*.BAT");
  EXPECT_EQ(found.error, DosError::None);
  EXPECT_EQ(found.names, (std::vector<std::string>{"B.BAT", "A.BAT", "LINK.BAT", "RO.BAT"}));
}

}  // namespace
}  // namespace quild::platform
