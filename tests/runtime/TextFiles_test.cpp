/*
 * Checks reading and writing of numbered text files on a real temporary folder, reached under DOS
 * names. Reading tests write raw bytes, open the file and alternate atEnd with readLine; writing
 * tests go through writeLine and read the bytes back from the folder. Calls to the host are
 * counted and can be made to fail at a chosen point, which shows the buffering in 512-byte pieces
 * and the error numbers. A file number stays taken until it is closed, handed over by keepOpen or
 * freed by a failed write, so the tests close what they open before they use a number again.
 */
#include "runtime/TextFiles.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <span>
#include <vector>

#include "support/InProcessRun.h"
#include "support/TempTree.h"

namespace quild {
namespace {

using platform::DosError;
using test::failureOf;

class TextFilesTest : public ::testing::Test {
 protected:
  // The order of these members matters: the run is built on the tree's root, and files refers into
  // the run's context.
  test::TempTree tree;
  test::InProcessRun run{tree.root(), tree.root()};
  TextFiles& files = run.context().files;

  // Every line of a file holding `bytes`, and whether the reader then stands at its end.
  std::vector<std::string> linesOf(const std::string& bytes) {
    tree.write("in.txt", bytes);
    // Closed again below, so that one test can call this for many cases with the same number. Each
    // read comes after an atEnd that answers 0, because reading at the end raises an error.
    files.openForReading(Text("in.txt"), Int16(1));
    std::vector<std::string> lines;
    while (files.atEnd(Int16(1)) == Int16(0)) lines.push_back(files.readLine(Int16(1)).bytes());
    files.closeFile(Int16(1));
    return lines;
  }
};

// The first line end here is a CR, or there is none, so a CR ends a line and takes an LF right
// after it along. An LF elsewhere is text, and so is a CR right after such an LF: in a\n\n\r\rb
// only the second CR ends the line. NULs are dropped. With 511 letters the CR is the last byte of
// the first 512-byte piece and its LF the first of the next; 1030 letters reach into a third
// piece.
TEST_F(TextFilesTest, LineEndsEndMarkAndNul) {
  using Lines = std::vector<std::string>;
  // The literal with cd after the 1Ah is written in two parts because c and d are hex digits and
  // would be read into the escape.
  const struct {
    std::string bytes;
    Lines lines;
  } cases[] = {
      {"abc\r\ndef", {"abc", "def"}},
      {"abc\r\r\nx", {"abc", "", "x"}},
      {"x\r\na\n\rb\r\n", {"x", "a\n\rb"}},
      {"x\ra\n\n\r\rb", {"x", "a\n\n\r", "b"}},
      {"abc\r\n\x1ajunk\r\n", {"abc"}},
      {"ab\x1a" "cd\r\nx\r\n\x1a", {"ab\x1a" "cd", "x"}},  // 1Ah ends the data only where a line begins
      {"ab\r\x1a", {"ab"}},
      {"\x1a", {}},
      {"", {}},
      {"x\r\n\r\n", {"x", ""}},
      {std::string("a\0b\r\n", 5), {"ab"}},
      {"a\rb", {"a", "b"}},
      {"end\r", {"end"}},
      {std::string(511, 'p') + "\r\nq", {std::string(511, 'p'), "q"}},
      {std::string(1030, 'l') + "\r\nm", {std::string(1030, 'l'), "m"}},
  };
  // PrintToString escapes control characters, and 20 bytes are enough to name the case without
  // printing the long lines.
  for (const auto& c : cases) EXPECT_EQ(linesOf(c.bytes), c.lines) << testing::PrintToString(c.bytes.substr(0, 20));
}

// A file whose first line end is an LF was made on Linux: every LF ends a
// line there, and a CR only goes with the LF right after it.
// Where each line stood in the file, its line end included: the lines'
// bytes one after the other are the file's data, whatever ends its lines.
TEST_F(TextFilesTest, EachLineKnowsItsBytesInTheFile) {
  const struct {
    std::string bytes;
    std::vector<std::string> raw;  // each line as it stood in the file
    // Counts to the end of the file even where an end mark stops the lines earlier: the lines of
    // the marked case cover 5 bytes, and 27 is expected.
    std::uint64_t dataEnd;
    bool linux;
  } cases[] = {
      {"abc\r\ndef", {"abc\r\n", "def"}, 8, false},
      {"abc\r\r\nx", {"abc\r", "\r\n", "x"}, 7, false},
      {"a\nb\r\nc\n", {"a\n", "b\r\n", "c\n"}, 7, true},
      {std::string("a\0b\r\n", 5), {std::string("a\0b\r\n", 5)}, 5, false},
      {"end\r", {"end\r"}, 4, false},
      {"abc\r\n\x1ajunk after the mark\r\n", {"abc\r\n"}, 27, false},
      {std::string(600, 'p') + "\r\nq\r\n", {std::string(600, 'p') + "\r\n", "q\r\n"}, 605, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.bytes.substr(0, 20)));
    tree.write("in.txt", c.bytes);
    files.openForReading(Text("in.txt"), Int16(1));
    std::vector<std::string> raw;
    while (files.atEnd(Int16(1)) == Int16(0)) {
      const std::uint64_t start = files.position(Int16(1));
      files.readLine(Int16(1));
      // readLine drops line ends and NULs, so the raw line is cut out of the original bytes by the
      // positions before and after the read. For a, NUL, b, CR, LF that is all 5 bytes, though the
      // text is only ab.
      raw.push_back(c.bytes.substr(start, files.position(Int16(1)) - start));
    }
    EXPECT_EQ(raw, c.raw);
    // keepOpen frees the file number but leaves the handle open, and the caller then owns it. The
    // checks below show both, and the handle must be closed here through the host.
    const KeptFile kept = files.keepOpen(Int16(1));
    EXPECT_EQ(kept.dataEnd, c.dataEnd);
    EXPECT_EQ(kept.linuxLineEnds, c.linux);
    EXPECT_EQ(files.nextFileNumber(), Int16(1)) << "the number is free";
    char first = 0;
    EXPECT_EQ(run.host().handles.readAt(kept.handle, 0, std::span(&first, 1)).count, 1u) << "the handle is open";
    EXPECT_EQ(run.host().handles.close(kept.handle), DosError::None);
  }
  // What another program appends while the file is read is read as well.
  tree.write("in.txt", "a\r\n");
  files.openForReading(Text("in.txt"), Int16(1));
  // The stream is a temporary, so it is flushed and closed at the end of this statement and the
  // bytes are in the file before the loop reads. The data then ends at 6, three bytes for each
  // line.
  std::ofstream(tree.path("in.txt"), std::ios::binary | std::ios::app) << "b\r\n";
  while (files.atEnd(Int16(1)) == Int16(0)) files.readLine(Int16(1));
  const KeptFile kept = files.keepOpen(Int16(1));
  EXPECT_EQ(kept.dataEnd, 6u);
  run.host().handles.close(kept.handle);
}

// The first line end is an LF, so every LF ends a line and removes one CR right before it. Other
// CRs are text: c\r\r\n keeps its first CR, and a CR at the very end of the file stays. With a
// line of 2 bytes before them, 508 letters put the CR at offset 510, next to the end of the first
// 512-byte piece, once with an LF behind it and once with a letter.
TEST_F(TextFilesTest, UnixLineEnds) {
  using Lines = std::vector<std::string>;
  const struct {
    std::string bytes;
    Lines lines;
  } cases[] = {
      {"abc\ndef\n", {"abc", "def"}},
      {"abc\ndef", {"abc", "def"}},
      {"abc\ndef\r\nghi\r\n", {"abc", "def", "ghi"}},
      {"a\n\rb\r\n", {"a", "\rb"}},
      {"a\nb\rc\r\r\n", {"a", "b\rc\r"}},
      {"a\n\n\nb", {"a", "", "", "b"}},
      {"a\nend\r", {"a", "end\r"}},
      {"a\nb\n\x1ajunk\n", {"a", "b"}},
      {std::string("a\nb\0c\n", 6), {"a", "bc"}},
      {"\nfirst", {"", "first"}},
      {"a\n" + std::string(508, 'p') + "\r\nq", {"a", std::string(508, 'p'), "q"}},
      {"a\n" + std::string(508, 'p') + "\rq\n", {"a", std::string(508, 'p') + "\rq"}},
  };
  for (const auto& c : cases) EXPECT_EQ(linesOf(c.bytes), c.lines) << testing::PrintToString(c.bytes.substr(0, 20));
}

TEST_F(TextFilesTest, LongestLineAndReadingPastTheEnd) {
  // The longest line that can be read has 32766 bytes; one byte more raises error 5, even with no
  // line end in the file.
  EXPECT_EQ(linesOf(std::string(32766, 'x') + "\r\n"), std::vector<std::string>{std::string(32766, 'x')});
  tree.write("long.txt", std::string(32767, 'y'));
  files.openForReading(Text("long.txt"), Int16(2));
  EXPECT_EQ(failureOf([&] { files.readLine(Int16(2)); }), 5);
  files.closeFile(Int16(2));

  tree.write("one.txt", "only");
  files.openForReading(Text("one.txt"), Int16(1));
  EXPECT_EQ(files.readLine(Int16(1)).bytes(), "only");
  // True is -1 here, not 1, so the loops in these tests compare with 0.
  EXPECT_EQ(files.atEnd(Int16(1)), Int16(-1));
  EXPECT_EQ(failureOf([&] { files.readLine(Int16(1)); }), 62);
}

TEST_F(TextFilesTest, WritingEmptiesAnExistingFileAndAddsNoEndMark) {
  // Much longer than what is written next, so old bytes left behind would show. The name differs
  // in case from the one opened below, yet it is the same file.
  tree.write("OUT.BAT", std::string(10000, 'z'));
  files.openForWriting(Text("out.bat"), Int16(1));
  for (const char* line : {"one", "", "th\x1aree"}) files.writeLine(Int16(1), Text(line));
  files.closeFile(Int16(1));
  EXPECT_EQ(tree.read("OUT.BAT"), "one\r\n\r\nth\x1aree\r\n");

  // Opening alone empties the file, even if no line is written.
  files.openForWriting(Text("out.bat"), Int16(1));
  files.closeFile(Int16(1));
  EXPECT_EQ(tree.read("OUT.BAT"), "");
  files.closeFile(Int16(1));  // not open: nothing happens
}

TEST_F(TextFilesTest, WritesGoOutIn512BytePieces) {
  files.openForWriting(Text("big.txt"), Int16(1));
  // Taken after the open, so that only the writes and the close are counted. 19 full pieces are
  // 9,728 bytes, and the last 272 go out when the file is closed.
  const int before = run.host().calls();
  for (int i = 0; i < 100; ++i) files.writeLine(Int16(1), Text(std::string(98, 'a')));  // 10,000 bytes
  files.closeFile(Int16(1));
  // 20 buffers (19 full, one part), one close.
  EXPECT_EQ(run.host().calls() - before, 21);
  EXPECT_EQ(tree.read("BIG.TXT").size(), 10000u);
}

TEST_F(TextFilesTest, ReadsTake512BytePieces) {
  std::string bytes;
  for (int i = 0; i < 100; ++i) bytes += std::string(98, 'a') + "\r\n";  // 10,000 bytes
  tree.write("big.txt", bytes);
  files.openForReading(Text("big.txt"), Int16(1));
  int lines = 0;
  // Each line has 100 bytes in the file with its line end, so most of the 512-byte pieces end
  // inside a line, and the line must be joined from two of them.
  for (; files.atEnd(Int16(1)) == Int16(0); ++lines) EXPECT_EQ(files.readLine(Int16(1)).size(), 98u);
  files.closeFile(Int16(1));
  EXPECT_EQ(lines, 100);
  // 20 buffers (19 full, one part), then the read that finds the end.
  EXPECT_EQ(std::count(run.host().log().begin(), run.host().log().end(), "read"), 21);
}

// One writeLine call takes several pieces of different string types and adds a single line end
// after the last.
TEST_F(TextFilesTest, PiecesOfEveryLengthMakeOneLine) {
  // Pieces of 0 to 40 bytes, each of its own letter, two to a line, so that
  // short and long ones meet and some lines cross a 512-byte buffer.
  files.openForWriting(Text("pieces.txt"), Int16(1));
  std::string expected;
  for (std::size_t n = 0; n <= 40; ++n) {
    const std::string first(n, static_cast<char>('a' + n % 26));
    // The two pieces add up to 40 bytes, so each line is 43 bytes long with the bar and the line
    // end. The 41 lines make 1,763 bytes, and the limits at 512, 1024 and 1536 all fall inside a
    // line.
    const std::string second(40 - n, static_cast<char>('A' + n % 26));
    files.writeLine(Int16(1), first, std::string_view(second), "|");
    expected += first + second + "|\r\n";
  }
  files.closeFile(Int16(1));
  EXPECT_EQ(tree.read("PIECES.TXT"), expected);
}

TEST_F(TextFilesTest, FileNumbers) {
  tree.write("a.txt", "a");
  // The same file may be open for reading under two numbers. Number 2 is skipped on purpose: the
  // next free number is the lowest gap and not one above the highest.
  files.openForReading(Text("a.txt"), Int16(1));
  files.openForReading(Text("a.txt"), Int16(3));
  EXPECT_EQ(files.nextFileNumber(), Int16(2));
  const struct {
    const char* what;
    std::function<void()> action;
    int error;
  } cases[] = {
      {"number already open", [&] { files.openForReading(Text("a.txt"), Int16(1)); }, 55},
      {"number 0", [&] { files.openForReading(Text("a.txt"), Int16(0)); }, 52},
      {"number 256", [&] { files.openForReading(Text("a.txt"), Int16(256)); }, 52},
      {"empty name", [&] { files.openForReading(Text(""), Int16(4)); }, 52},
      {"read a number not open", [&] { files.readLine(Int16(9)); }, 52},
      {"atEnd on a number not open", [&] { files.atEnd(Int16(9)); }, 52},
      {"write a file open for reading", [&] { files.writeLine(Int16(1), Text("x")); }, 54},
  };
  for (const auto& c : cases) EXPECT_EQ(failureOf(c.action), c.error) << c.what;
  files.openForWriting(Text("w.txt"), Int16(5));
  // On a file open for writing the two reading calls fail differently: atEnd with 54, readLine
  // with 62.
  EXPECT_EQ(failureOf([&] { files.atEnd(Int16(5)); }), 54);
  EXPECT_EQ(failureOf([&] { files.readLine(Int16(5)); }), 62);
}

TEST_F(TextFilesTest, OpenRefusals) {
  tree.write("UP/FILES.BBS", "x\r\n");
  tree.write("ro.txt", "r");
  ::chmod(tree.path("ro.txt").c_str(), 0444);
  tree.mkdir("folder");
  std::filesystem::create_symlink(tree.path("ro.txt"), tree.path("link.txt"));
  // Stays open through all the cases, since the first three need it: a file that is open can't be
  // opened for writing under another spelling, with other slashes or by its full path.
  files.openForReading(Text("up\\files.bbs"), Int16(1));
  const std::string fullName = "C:\\UP\\FILES.BBS";
  const struct {
    const char* what;
    std::function<void()> action;
    int error;
  } cases[] = {
      {"listing open, same spelling", [&] { files.openForWriting(Text("UP\\FILES.BBS"), Int16(2)); }, 55},
      {"listing open, lower case", [&] { files.openForWriting(Text("up/files.bbs"), Int16(2)); }, 55},
      {"listing open, full path", [&] { files.openForWriting(Text(fullName), Int16(2)); }, 55},
      {"folder missing, writing", [&] { files.openForWriting(Text("nowhere\\x.bat"), Int16(2)); }, 76},
      {"folder missing, reading", [&] { files.openForReading(Text("nowhere\\x.bat"), Int16(2)); }, 76},
      {"file missing", [&] { files.openForReading(Text("missing.txt"), Int16(2)); }, 53},
      {"read-only for writing", [&] { files.openForWriting(Text("ro.txt"), Int16(2)); }, 75},
      {"a folder", [&] { files.openForReading(Text("folder"), Int16(2)); }, 75},
      {"a folder, writing", [&] { files.openForWriting(Text("folder"), Int16(2)); }, 75},
      {"a link, reading", [&] { files.openForReading(Text("link.txt"), Int16(2)); }, 75},
      {"a link, writing", [&] { files.openForWriting(Text("link.txt"), Int16(2)); }, 75},
      {"a wildcard", [&] { files.openForReading(Text("*.txt"), Int16(2)); }, 64},
      {"too long a name", [&] { files.openForReading(Text("longfilename.txt"), Int16(2)); }, 64},
      {"unmapped drive", [&] { files.openForReading(Text("Q:x.txt"), Int16(2)); }, 68},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(failureOf(c.action), c.error) << c.what;
    // Does nothing after a refusal. If an open went through by mistake, it frees number 2, so that
    // the cases after it still fail for their own reasons.
    files.closeFile(Int16(2));
  }
  // Opening for writing empties a file, so unchanged contents show that the refusals came before
  // the file or the link's target was touched.
  EXPECT_EQ(tree.read("ro.txt"), "r");
  EXPECT_TRUE(std::filesystem::is_symlink(tree.path("link.txt")));
  EXPECT_EQ(tree.read("UP/FILES.BBS"), "x\r\n");
}

TEST_F(TextFilesTest, DiskFullClosesTheFileKeepingWhatWasWritten) {
  files.openForWriting(Text("full.txt"), Int16(1));
  // Set after the open, so that the next call is the first write. Lines of 100 bytes gather in the
  // buffer until the sixth fills it to 512, and of that piece only 256 bytes reach the disk.
  run.host().failCall(run.host().calls() + 1, DosError::None);  // a short write
  EXPECT_EQ(failureOf([&] {
              for (int i = 0; i < 10; ++i) files.writeLine(Int16(1), Text(std::string(98, 'a')));
            }),
            61);
  // The failed write has closed the file, so number 1 is free without a call to closeFile.
  EXPECT_EQ(files.nextFileNumber(), Int16(1));
  std::string lines;
  for (int i = 0; i < 3; ++i) lines += std::string(98, 'a') + "\r\n";
  // 256 bytes are two whole lines and 56 letters of the third.
  EXPECT_EQ(tree.read("FULL.TXT"), lines.substr(0, 256));
}

TEST_F(TextFilesTest, DeviceErrorsAndOtherRefusals) {
  tree.write("r.txt", "abc");
  const struct {
    DosError error;
    int number;
  } cases[] = {
      {DosError::GeneralFailure, 57}, {DosError::WriteProtected, 70}, {DosError::DriveNotReady, 71},
      {DosError::SharingViolation, 70}, {DosError::AccessDenied, 75}, {DosError::DeviceNotReady, 24},
  };
  for (const auto& c : cases) {
    files.openForReading(Text("r.txt"), Int16(1));
    // The next call after the open is the first read, which atEnd makes, so the error comes up
    // there and not while opening. Different host errors can share a number: both a
    // write-protected disk and a sharing violation give 70.
    run.host().failCall(run.host().calls() + 1, c.error);
    EXPECT_EQ(failureOf([&] { files.atEnd(Int16(1)); }), c.number);
    files.closeFile(Int16(1));
  }
}

}  // namespace
}  // namespace quild
