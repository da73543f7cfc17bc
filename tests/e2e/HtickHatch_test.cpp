/*
 * Runs the htick-hatch wrapper script with Hatch-style arguments and checks the command line that
 * it builds for htick. In place of htick stands a script that appends its arguments to bin/args,
 * one a line and closed by "--", so a test compares that file with the expected text. Tables of
 * cases write the temporary folder as {root} or {ROOT}, which withRoot fills in before a run and
 * before a comparison. Because the recorder appends, a loop of successful cases deletes bin/args
 * before each run. The last test goes through QUILD itself and the batch file it writes.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cctype>
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "support/ProgramRun.h"
#include "support/TempTree.h"

namespace quild {
namespace {

using test::TempTree;

// The wrapper as shipped, in the source tree.
const std::string kWrapper = QUILD_SOURCE_DIR "/examples/hatch/htick-hatch";

// Records its arguments one a line, as the htick stand-in of every test.
constexpr std::string_view kRecorder =
    "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done >> \"$(dirname \"$0\")/args\"\n"
    "printf -- '--\\n' >> \"$(dirname \"$0\")/args\"\necho \"htick ran\"\n";

// A board with C: mapped onto the tree, its download folder C:\DL holding
// GAME.ZIP, a Husky configuration in C:\TICK and the stand-in htick.
class HtickHatchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    tree.write("dl/GAME.ZIP", "game");
    tree.write("tick/tick.cfg", "config");
    // The script finds its folder from $0, so the record lands in bin/args whatever the current
    // folder is.
    tree.writeProgram("bin/htick", kRecorder);
    // Files that an expanded "*" would name.
    tree.write("a1", "");
    // The two names make an unquoted "a*" visible: it would arrive as "a1 a2" where the test
    // expects the asterisk.
    tree.write("a2", "");
  }

  // {root} stands for the tree's folder, {ROOT} for it in upper case.
  std::string withRoot(std::string text) const {
    // With a root of /tmp/ab, "{root}/dl" becomes "/tmp/ab/dl" and "{ROOT}/DL" becomes
    // "/TMP/AB/DL". Text without a mark comes back unchanged, so strings that are already expanded
    // may pass through again.
    const std::string root = tree.root().string();
    std::string upper = root;
    // toupper is undefined for negative values other than EOF, which a plain char above 127 can
    // be; hence the cast.
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    for (const auto& [mark, value] :
         {std::pair{std::string("{root}"), root}, std::pair{std::string("{ROOT}"), upper}}) {
      // The search goes on behind the inserted value, so a folder name that itself contained the
      // mark could not make the loop endless.
      for (auto at = text.find(mark); at != std::string::npos; at = text.find(mark, at + value.size())) {
        text.replace(at, mark.size(), value);
      }
    }
    return text;
  }

  std::vector<std::string> board() const {
    return {"PATH=/usr/bin:/bin", "QUILD_DRIVE_C=" + tree.root().string(), "QUILD_DOWNLOAD=C:\\DL",
            "HTICK=" + tree.path("bin/htick").string()};
  }

  test::ProgramOutput hatch(const std::vector<std::string>& arguments) const { return hatch(arguments, board()); }

  // Marks are expanded in the arguments but not in the environment; a caller whose environment
  // holds marks passes it through withRoot first.
  test::ProgramOutput hatch(const std::vector<std::string>& arguments,
                            const std::vector<std::string>& environment) const {
    std::vector<std::string> expanded;
    for (const auto& argument : arguments) expanded.push_back(withRoot(argument));
    return test::runProgram(kWrapper, expanded, tree.root(), environment);
  }

  TempTree tree;
};

// One command line for the wrapper and the record that it must leave in bin/args.
struct ArgumentCase {
  const char* what;
  std::vector<std::string> arguments;
  std::string htickArguments;  // one a line, then "--"
};

TEST_F(HtickHatchTest, HatchArgumentsBecomeHtickArgumentsInOrder) {
  // Gives the case with per-cent signs a real file to find, as the wrapper refuses a name that is
  // not in the download folder.
  tree.write("dl/100%.ZIP", "percent");
  // The expected order is fixed: "-c" and the config if one is given, then "hatch", the file's
  // full path, the area, and the description if it is not empty. The words from /d onwards are
  // joined by single blanks into one argument: "/dA", "fine", "game" give the one line "A fine
  // game". From /d on, nothing is taken as a switch any more, so "/cX" and "/aY" stay in the text.
  const std::vector<ArgumentCase> cases{
      {"all four, the description as words",
       {"/cC:\\TICK\\TICK.CFG", "/aNEWFILES", "/fGAME.ZIP", "/dA", "fine", "game"},
       "-c\n{root}/tick/tick.cfg\nhatch\n{root}/dl/GAME.ZIP\nNEWFILES\nA fine game\n--\n"},
      {"no config: htick uses its own",
       {"/aNEWFILES", "/fGAME.ZIP", "/dNice"},
       "hatch\n{root}/dl/GAME.ZIP\nNEWFILES\nNice\n--\n"},
      {"an empty description is left out",
       {"/aNEWFILES", "/fGAME.ZIP", "/d"},
       "hatch\n{root}/dl/GAME.ZIP\nNEWFILES\n--\n"},
      {"no description at all", {"/aNEWFILES", "/fGAME.ZIP"}, "hatch\n{root}/dl/GAME.ZIP\nNEWFILES\n--\n"},
      {"per-cent signs as they arrive",
       {"/aNEWFILES", "/f100%.ZIP", "/d50%", "off", "%PATH%"},
       "hatch\n{root}/dl/100%.ZIP\nNEWFILES\n50% off %PATH%\n--\n"},
      {"switches inside the description are words of it",
       {"/aA", "/fGAME.ZIP", "/dsee", "/cX", "/aY"},
       "hatch\n{root}/dl/GAME.ZIP\nA\nsee /cX /aY\n--\n"},
      {"a later switch replaces an earlier one",
       {"/aOLD", "/fGAME.ZIP", "/aNEW"},
       "hatch\n{root}/dl/GAME.ZIP\nNEW\n--\n"},
      {"a config named from the root of drive C:",
       {"/c\\TICK\\TICK.CFG", "/aA", "/fGAME.ZIP"},
       "-c\n{root}/tick/tick.cfg\nhatch\n{root}/dl/GAME.ZIP\nA\n--\n"},
      {"a config relative to the current folder",
       {"/cTICK\\TICK.CFG", "/aA", "/fGAME.ZIP"},
       "-c\n{root}/tick/tick.cfg\nhatch\n{root}/dl/GAME.ZIP\nA\n--\n"},
      {"a host path upper-cased by QUILD",
       {"/c{ROOT}/TICK/TICK.CFG", "/aA", "/fGAME.ZIP"},
       "-c\n{root}/tick/tick.cfg\nhatch\n{root}/dl/GAME.ZIP\nA\n--\n"},
      {"upper-case switch letters",
       {"/CC:\\TICK\\TICK.CFG", "/AA", "/FGAME.ZIP", "/Dx"},
       "-c\n{root}/tick/tick.cfg\nhatch\n{root}/dl/GAME.ZIP\nA\nx\n--\n"},
  };
  for (const auto& each : cases) {
    SCOPED_TRACE(each.what);
    // A record left by the case before would stand in front of this one's and break the
    // comparison.
    std::filesystem::remove(tree.path("bin/args"));
    const auto run = hatch(each.arguments);
    EXPECT_EQ(run.out, "htick ran\n");
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(tree.read("bin/args"), withRoot(each.htickArguments));
  }
}

TEST_F(HtickHatchTest, ShellSyntaxInTheDescriptionArrivesAsPlainText) {
  // Command substitution, separators, a pipe, a wildcard, quotes, a variable and a backslash. Were
  // the text evaluated again by a shell, the touch commands would create "pwned" and "a*" would
  // turn into the two files from SetUp.
  const auto run = hatch({"/aA", "/fGAME.ZIP", "/d$(touch", "pwned)", "`touch", "pwned`", ";", "touch", "pwned", "&",
                          "a*", "'single'", "\"double\"", "$HOME", "\\", "|", "touch", "pwned"});
  EXPECT_EQ(run.exitCode, 0);
  // The description must be a single line of the record, which shows that it reached htick as one
  // argument.
  EXPECT_EQ(tree.read("bin/args"), withRoot("hatch\n{root}/dl/GAME.ZIP\nA\n"
                                            "$(touch pwned) `touch pwned` ; touch pwned & a* 'single' \"double\" "
                                            "$HOME \\ | touch pwned\n--\n"));
  // A touch that did run would leave its file in the folder that was current then, so the tree's
  // root, the program's folder and the download folder are looked at.
  EXPECT_FALSE(tree.exists("pwned"));
  EXPECT_FALSE(tree.exists("bin/pwned"));
  EXPECT_FALSE(tree.exists("dl/pwned"));
}

TEST_F(HtickHatchTest, HtickIsFoundOnPathWithoutHtickSet) {
  const auto run =
      hatch({"/aA", "/fGAME.ZIP", "/dx"}, {"PATH=" + tree.path("bin").string() + ":/usr/bin:/bin",
                                           "QUILD_DRIVE_C=" + tree.root().string(), "QUILD_DOWNLOAD=C:\\DL"});
  EXPECT_EQ(run.out, "htick ran\n");
  EXPECT_EQ(tree.read("bin/args"), withRoot("hatch\n{root}/dl/GAME.ZIP\nA\nx\n--\n"));
}

// A set of files in the download folder and the one among them that a requested name must select.
struct NameCase {
  const char* what;
  std::vector<std::string> present;  // in the download folder, beside nothing else
  std::string asked;                 // the /f name
  // The spelling on disk, which is what htick must be given, not the spelling asked for.
  std::string chosen;
};

TEST_F(HtickHatchTest, TheFileIsFoundRegardlessOfCaseTheExactSpellingFirst) {
  // Byte order puts capitals before small letters, so "gAME.ZIP", which matches none of the three
  // exactly, selects GAME.ZIP ahead of Game.zip and game.zip. In the cases with wildcards the
  // other file is a decoy: read as a pattern, "A.Z*" would also match A.ZZ, which sorts before
  // "a.z*".
  const std::vector<NameCase> cases{
      {"only another case", {"game.zip"}, "GAME.ZIP", "game.zip"},
      {"the exact spelling among others", {"GAME.ZIP", "Game.zip", "game.zip"}, "game.zip", "game.zip"},
      {"else the first in byte order", {"game.zip", "Game.zip", "GAME.ZIP"}, "gAME.ZIP", "GAME.ZIP"},
      // Host names of a config may hold them: each stands for itself alone.
      {"an asterisk", {"A.ZZ", "a.z*"}, "A.Z*", "a.z*"},
      {"a question mark", {"A.ZZ", "a.z?"}, "A.Z?", "a.z?"},
      {"an opening bracket", {"AZ]", "a[z]"}, "A[Z]", "a[z]"},
  };
  for (const auto& each : cases) {
    SCOPED_TRACE(each.what);
    // Clears away GAME.ZIP from SetUp and the files of the case before, which could otherwise be
    // chosen.
    std::filesystem::remove_all(tree.path("dl"));
    std::filesystem::remove(tree.path("bin/args"));
    // Names that differ in case alone need a file system that tells them apart; elsewhere they
    // would overwrite one another.
    for (const auto& name : each.present) tree.write("dl/" + name, name);
    const auto run = hatch({"/aA", "/f" + each.asked});
    EXPECT_EQ(run.exitCode, 0) << run.out;
    // No /d is given, so the record ends after the area.
    EXPECT_EQ(tree.read("bin/args"), withRoot("hatch\n{root}/dl/" + each.chosen + "\nA\n--\n"));
  }
}

// One mapping of drives to host folders, with a config and a download folder that are both
// resolved through it.
struct DriveCase {
  const char* what;
  std::vector<std::string> environment;  // beside PATH and HTICK
  std::string config;                    // the /c argument
  std::string htickArguments;
};

TEST_F(HtickHatchTest, DrivesAndTheDownloadFolderMapOntoHostFolders) {
  tree.write("files/area1/tool.arj", "tool");
  tree.write("etc/husky.cfg", "config");
  // The blank in the folder's name must not split a path: the recorder would then show two lines
  // instead of one.
  tree.write("my board/files/tool.arj", "tool");
  tree.write("my board/husky.cfg", "config");
  // Drive letters match in either case, and a slash at the end of a mapped folder is not doubled:
  // "d:\AREA1" with D: at {root}/files/ gives {root}/files/area1. Dot parts are resolved away, so
  // C:\DL\..\FILES\.\AREA1 leads to the same folder. With C: set to "relative", what follows "C:"
  // is taken from the host's root.
  const std::vector<DriveCase> cases{
      {"a second drive",
       {"QUILD_DRIVE_C={root}", "QUILD_DRIVE_D={root}/files/", "QUILD_DOWNLOAD=d:\\AREA1"},
       "/cC:\\ETC\\HUSKY.CFG",
       "-c\n{root}/etc/husky.cfg\nhatch\n{root}/files/area1/tool.arj\nA\n--\n"},
      {"a drive's folder with a blank in its name",
       {"QUILD_DRIVE_C={root}/my board", "QUILD_DOWNLOAD=C:\\FILES"},
       "/cC:\\HUSKY.CFG",
       "-c\n{root}/my board/husky.cfg\nhatch\n{root}/my board/files/tool.arj\nA\n--\n"},
      {"host folders",
       {"QUILD_DRIVE_C={root}", "QUILD_DOWNLOAD={ROOT}/FILES/AREA1/"},
       "/c/{ROOT}/ETC/HUSKY.CFG",
       "-c\n{root}/etc/husky.cfg\nhatch\n{root}/files/area1/tool.arj\nA\n--\n"},
      {"dots taken as written",
       {"QUILD_DRIVE_C={root}", "QUILD_DOWNLOAD=C:\\DL\\..\\FILES\\.\\AREA1"},
       "/cC:\\TICK\\..\\ETC\\HUSKY.CFG",
       "-c\n{root}/etc/husky.cfg\nhatch\n{root}/files/area1/tool.arj\nA\n--\n"},
      {"a C: that is not a host folder is the root",
       {"QUILD_DRIVE_C=relative", "QUILD_DOWNLOAD={root}/files/area1"},
       "/cC:{ROOT}/ETC/HUSKY.CFG",
       "-c\n{root}/etc/husky.cfg\nhatch\n{root}/files/area1/tool.arj\nA\n--\n"},
  };
  for (const auto& each : cases) {
    SCOPED_TRACE(each.what);
    std::filesystem::remove(tree.path("bin/args"));
    // Built here and not taken from board(), whose drive and download settings would compete with
    // those of the case.
    std::vector<std::string> environment{"PATH=/usr/bin:/bin", "HTICK=" + tree.path("bin/htick").string()};
    for (const auto& entry : each.environment) environment.push_back(withRoot(entry));
    // The file is asked for in capitals though it lies there as tool.arj, so the search regardless
    // of case is part of every mapping.
    const auto run = hatch({each.config, "/aA", "/fTOOL.ARJ"}, environment);
    EXPECT_EQ(run.exitCode, 0) << run.out;
    EXPECT_EQ(tree.read("bin/args"), withRoot(each.htickArguments));
  }
}

// Here the environment is complete, PATH included, since several cases depend on a variable being
// absent.
struct FailureCase {
  const char* what;
  std::vector<std::string> arguments;
  std::vector<std::string> environment;
  std::string message;
};

TEST_F(HtickHatchTest, WhatCannotBeHatchedIsToldAndHtickIsNotStarted) {
  const std::string root = tree.root().string();
  const std::string drive = "QUILD_DRIVE_C=" + root;
  // Follows the message when the arguments are at fault; mistakes in the environment and files
  // that are not found are reported without it.
  const std::string usage = "usage: htick-hatch [/cCONFIG] /aAREA /fFILE [/dDESCRIPTION...]\n";
  // Valid arguments, so that a case using them can fail through its environment alone.
  const std::vector<std::string> good{"/aA", "/fGAME.ZIP", "/dx"};
  // The host path in brackets shows how far the search came: parts that were found have their
  // spelling on disk, and the first missing one stands as asked, as in {root}/tick/HUSKY.CFG. For
  // C:\FILES\DL it ends at {root}/FILES, the first folder that is missing. The first case needs a
  // machine without htick in /usr/bin and /bin.
  const std::vector<FailureCase> cases{
      {"no htick on PATH",
       good,
       {"PATH=/usr/bin:/bin", drive, "QUILD_DOWNLOAD=C:\\DL"},
       "htick-hatch: htick not found on PATH: install Husky's htick or set HTICK=/path/to/htick\n"},
      {"HTICK names no file",
       good,
       {"PATH=/usr/bin:/bin", drive, "QUILD_DOWNLOAD=C:\\DL", "HTICK={root}/bin/nothing"},
       "htick-hatch: HTICK={root}/bin/nothing is not an executable file\n"},
      {"HTICK names a file that is no program",
       good,
       {"PATH=/usr/bin:/bin", drive, "QUILD_DOWNLOAD=C:\\DL", "HTICK={root}/tick/tick.cfg"},
       "htick-hatch: HTICK={root}/tick/tick.cfg is not an executable file\n"},
      {"no download folder set",
       good,
       {"PATH=/usr/bin:/bin", drive, "HTICK={root}/bin/htick"},
       "htick-hatch: QUILD_DOWNLOAD is not set: set it to the download folder, as DOWNLOAD in QUILD.CTL names it\n"},
      {"a download folder that does not exist",
       good,
       {"PATH=/usr/bin:/bin", drive, "QUILD_DOWNLOAD=C:\\FILES\\DL", "HTICK={root}/bin/htick"},
       "htick-hatch: no download folder C:\\FILES\\DL ({root}/FILES)\n"},
      {"the file is not in the download folder",
       {"/aA", "/fNOPE.ZIP"},
       board(),
       "htick-hatch: NOPE.ZIP is not in the download folder ({root}/dl/NOPE.ZIP)\n"},
      {"the config does not exist",
       {"/cC:\\TICK\\HUSKY.CFG", "/aA", "/fGAME.ZIP"},
       board(),
       "htick-hatch: no config file C:\\TICK\\HUSKY.CFG ({root}/tick/HUSKY.CFG)\n"},
      {"a drive that is not mapped",
       {"/cD:\\HUSKY.CFG", "/aA", "/fGAME.ZIP"},
       board(),
       "htick-hatch: drive D: is not mapped: set QUILD_DRIVE_D=/folder\n"},
      {"no area", {"/fGAME.ZIP", "/dx"}, board(), "htick-hatch: no area: /aAREA is missing\n" + usage},
      {"no file", {"/aA", "/dx"}, board(), "htick-hatch: no file: /fFILE is missing\n" + usage},
      {"an argument Hatch does not take",
       {"/aA", "/fGAME.ZIP", "/x"},
       board(),
       "htick-hatch: unknown argument: /x\n" + usage},
  };
  for (const auto& each : cases) {
    SCOPED_TRACE(each.what);
    std::vector<std::string> environment;
    // Entries taken from board() hold no marks and come through unchanged.
    for (const auto& entry : each.environment) environment.push_back(withRoot(entry));
    const auto run = hatch(each.arguments, environment);
    // The whole error output is compared, so a further message from the shell would fail the case
    // too.
    EXPECT_EQ(run.err, withRoot(each.message));
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.exitCode, 1);
    // Nothing deletes the record in this loop: had one case started htick, the cases after it
    // would fail here as well.
    EXPECT_FALSE(tree.exists("bin/args"));
  }
}

// The whole road: QUILD writes the Hatch line, quild-command splits it and
// starts the wrapper installed as C:\TICK\HATCH, which starts htick.
TEST_F(HtickHatchTest, QuildsBatchFileHatchesThroughTheWrapper) {
  // Both the wrapper's location and its config are given as DOS paths in small letters, to be
  // mapped onto the tree on the way.
  tree.write("quild.ctl",
             "UPLOAD c:\\up\r\nDOWNLOAD c:\\dl\r\nHATCH-LOCATION c:\\tick\\hatch\r\nHATCH-CONFIG c:\\tick\\tick.cfg\r\n"
             "ECHO-OFF @echo off\r\nECHO-AREA newfiles\r\nHATCH-LOG c:\\tick\\hatch.log\r\n");
  // Taken out of the download folder so that the wrapper can find GAME.ZIP there only after the
  // batch file has copied it from the upload folder.
  std::filesystem::remove(tree.path("dl/GAME.ZIP"));
  // The run of blanks in the first description and the ">" in the second do not reach htick; the
  // per-cent sign, the semicolon and the "$(...)" do.
  tree.write("up/files.bbs", "GAME.ZIP  A fine   game\r\n100%.ZIP 50% off > best; $(touch pwned)\r\n");
  tree.write("up/GAME.ZIP", "game");
  tree.write("up/100%.ZIP", "percent");
  // The wrapper is started under the name that HATCH-LOCATION gives, not from the source tree.
  std::filesystem::copy_file(kWrapper, tree.path("tick/hatch"));
  ::chmod(tree.path("tick/hatch").c_str(), 0755);

  const auto run = test::runProgram(
      QUILD_BINARY, {}, tree.root(),
      test::driveEnvironment(tree.root(), {"QUILD_DOWNLOAD=C:\\DL", "HTICK=" + tree.path("bin/htick").string()}));

  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(tree.read("bin/args"),
            withRoot("-c\n{root}/tick/tick.cfg\nhatch\n{root}/dl/GAME.ZIP\nNEWFILES\nA fine game\n--\n"
                     "-c\n{root}/tick/tick.cfg\nhatch\n{root}/dl/100%.ZIP\nNEWFILES\n"
                     "50% off best; $(touch pwned)\n--\n"));
  // Two lines show that the second Hatch command adds to the log and does not overwrite it.
  EXPECT_EQ(tree.read("tick/HATCH.LOG"), "htick ran\nhtick ran\n");
  EXPECT_EQ(tree.read("dl/100%.ZIP"), "percent");
  // With both uploads announced, the listing is gone and they cannot be hatched a second time.
  EXPECT_FALSE(tree.exists("up/files.bbs"));
  EXPECT_FALSE(tree.exists("pwned"));
}

}  // namespace
}  // namespace quild
