/*
 * Checks how one line of an upload listing becomes a line on the screen and three batch commands:
 * copy, hatch and delete. translate runs EntryWriter on a line and returns both outputs;
 * threeLines builds the expected batch text from a name and a description, in step with
 * exampleSettings. Lines whose first word is not a plain file name must reach the screen only. The
 * last test compares two plain-name checks over generated names.
 */
#include "driver/ListingEntry.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/DosNames.h"
#include "support/InProcessRun.h"
#include "support/TempTree.h"

namespace quild {
namespace {

using test::failureOf;

// The leading blanks and switches are part of the values, as the writer joins them without adding
// any. hatchLine and threeLines spell out the same texts, so a change here needs the same change
// there.
Settings exampleSettings() {
  Settings settings;
  settings.uploadDir = "C:\\UP\\";
  settings.downloadDir = "C:\\DL\\";
  settings.descriptionLength = Int16(50);
  settings.hatchProgram = "C:\\TICK\\HATCH";
  settings.hatchConfigArg = " /cTICK.CFG";
  settings.areaArg = " /aNEWFILES";
  settings.logArg = " >> C:\\TICK\\HATCH.LOG";
  return settings;
}

struct Translation {
  std::string screen;
  std::string batch;
  int failure = 0;
};

// OUT.BAT is opened as file number 1, the number the writer is told to write to, and closed again
// before it is read back.
Translation translate(const std::string& line, const Settings& settings = exampleSettings()) {
  test::TempTree tree;
  test::InProcessRun run(tree.root(), tree.root());
  auto& files = run.context().files;
  files.openForWriting(Text("OUT.BAT"), Int16(1));
  WordTable words;
  Text text(line);
  Translation result;
  result.failure = failureOf([&] { EntryWriter(settings, words).writeEntryCommands(run.context(), text, Int16(1)); });
  // Unless it fails, the writer uses the line up and leaves text empty, also for a line it
  // refuses.
  EXPECT_TRUE(result.failure != 0 || text.empty());
  files.closeAll();
  result.screen = run.output();
  result.batch = tree.read("OUT.BAT");
  return result;
}

std::string hatchLine(const std::string& nameAndDescription) {
  return "C:\\TICK\\HATCH /cTICK.CFG /aNEWFILES /f" + nameAndDescription + " >> C:\\TICK\\HATCH.LOG\r\n";
}

// Name and description are given as the batch file has them, so the caller doubles a percent sign
// itself, as in 100%%.ZIP.
std::string threeLines(const std::string& name, const std::string& description) {
  return "Copy C:\\UP\\" + name + " C:\\DL\\" + name + " > NUL\r\n" + hatchLine(name + " /d" + description) +
         "DEL C:\\UP\\" + name + "\r\n";
}

TEST(ListingEntry, LinesToScreenAndBatch) {
  // 60 characters cut to 50 keep the 30 a's, the blank and 19 b's.
  const std::string sixty = std::string(30, 'a') + " " + std::string(29, 'b');
  // The screen pads the name to 14 columns, so the 8 characters of GAME.ZIP get 6 blanks, and
  // keeps signs such as < and % as they are. In the batch file % is doubled, and <, >, | and line
  // break codes each become a blank; otherwise the text after "evil" would stand on a line of its
  // own and run as a command.
  const struct {
    std::string line;
    std::string screen;
    std::string batch;
  } cases[] = {
      {"GAME.ZIP  A fine   game", "GAME.ZIP      A fine game\r\n", threeLines("GAME.ZIP", "A fine game")},
      {"GAME.ZIP", "GAME.ZIP      No description given\r\n", threeLines("GAME.ZIP", "No description given")},
      {"   GAME.ZIP   Nice", "GAME.ZIP      Nice\r\n", threeLines("GAME.ZIP", "Nice")},
      {"GAME.ZIP Nice ", "GAME.ZIP      Nice\r\n", threeLines("GAME.ZIP", "Nice")},
      {"GAME.ZIP ", "GAME.ZIP      \r\n", threeLines("GAME.ZIP", "")},
      {"X " + sixty, "X             " + sixty.substr(0, 50) + "\r\n", threeLines("X", sixty.substr(0, 50))},
      {"X " + std::string(49, 'c') + " d", "X             " + std::string(49, 'c') + " \r\n",
       threeLines("X", std::string(49, 'c') + " ")},
      {"ABCDEFGH.ZIP x", "ABCDEFGH.ZIP  x\r\n", threeLines("ABCDEFGH.ZIP", "x")},
      {"game.zip Lower Case", "game.zip      Lower Case\r\n", threeLines("game.zip", "Lower Case")},
      {"100%.ZIP big", "100%.ZIP      big\r\n", threeLines("100%%.ZIP", "big")},
      {"A.ZIP 50% off > best", "A.ZIP         50% off > best\r\n", threeLines("A.ZIP", "50%% off   best")},
      {"A.ZIP a<b|c", "A.ZIP         a<b|c\r\n", threeLines("A.ZIP", "a b c")},
      {"A.ZIP evil\ndel *.*", "A.ZIP         evil\r\ndel *.*\r\n", threeLines("A.ZIP", "evil del *.*")},
      {"A.ZIP x\n\rcmd", "A.ZIP         x\r\n\r\ncmd\r\n", threeLines("A.ZIP", "x  cmd")},
      {"A.ZIP \xb3\x82t\xe9", "A.ZIP         \xb3\x82t\xe9\r\n", threeLines("A.ZIP", "\xb3\x82t\xe9")},
  };
  for (const auto& c : cases) {
    const Translation t = translate(c.line);
    EXPECT_EQ(t.screen, c.screen) << c.line;
    EXPECT_EQ(t.batch, c.batch) << c.line;
  }
}

TEST(ListingEntry, RejectedLines) {
  // The name is padded to 14 columns here too; the 16 characters of ABCDEFGHIJKLMNOP overrun them
  // and still get one blank. An empty or blank line gives no output.
  const struct {
    std::string line;
    std::string screen;
  } cases[] = {
      {"", ""},
      {"     ", ""},
      {"A..ZIP x", "A..ZIP        Skipped: not a plain file name\r\n"},
      {"A.B.C", "A.B.C         Skipped: not a plain file name\r\n"},
      {"ABCDEFGHI.ZIP x", "ABCDEFGHI.ZIP Skipped: not a plain file name\r\n"},
      {"ABCDEFGHIJKLMNOP", "ABCDEFGHIJKLMNOP Skipped: not a plain file name\r\n"},
      {"A.ZIPX", "A.ZIPX        Skipped: not a plain file name\r\n"},
      {"*.ZIP", "*.ZIP         Skipped: not a plain file name\r\n"},
      {"GAME?.ZIP", "GAME?.ZIP     Skipped: not a plain file name\r\n"},
      {"C:\\UP\\A.ZIP", "C:\\UP\\A.ZIP   Skipped: not a plain file name\r\n"},
      {"A:B", "A:B           Skipped: not a plain file name\r\n"},
      {"A\tB.ZIP", "A\tB.ZIP       Skipped: not a plain file name\r\n"},
      {".ZIP", ".ZIP          Skipped: not a plain file name\r\n"},
      {"GAME.", "GAME.         Skipped: not a plain file name\r\n"},
      {"A|B", "A|B           Skipped: not a plain file name\r\n"},
  };
  for (const auto& c : cases) {
    const Translation t = translate(c.line);
    EXPECT_EQ(t.screen, c.screen) << c.line;
    EXPECT_EQ(t.batch, "") << c.line;
  }
}

TEST(ListingEntry, SettingsShapeTheLines) {
  Settings bare;
  bare.descriptionLength = Int16(50);
  // With no paths or switches set, the hatch line begins with the blank before /f, and the copy
  // and delete lines have bare names.
  EXPECT_EQ(translate("GAME.ZIP nice", bare).batch, "Copy GAME.ZIP GAME.ZIP > NUL\r\n /fGAME.ZIP /dnice\r\nDEL GAME.ZIP\r\n");

  // The length cuts only a description from the listing: at 0 that one vanishes, while the stock
  // text stays whole.
  Settings none = exampleSettings();
  none.descriptionLength = Int16(0);
  EXPECT_EQ(translate("A.ZIP cut away", none).batch, threeLines("A.ZIP", ""));
  EXPECT_EQ(translate("A.ZIP", none).batch, threeLines("A.ZIP", "No description given"));

  Settings five = exampleSettings();
  five.descriptionLength = Int16(5);
  EXPECT_EQ(translate("A.ZIP", five).screen, "A.ZIP         No description given\r\n");

  // A negative length matters only where there is a description to cut. The failure then comes
  // before the first command is written, so the batch file stays empty.
  Settings negative = exampleSettings();
  negative.descriptionLength = Int16(-1);
  EXPECT_EQ(translate("A.ZIP", negative).failure, 0);
  const Translation stopped = translate("A.ZIP two words", negative);
  EXPECT_EQ(stopped.failure, 5);
  EXPECT_EQ(stopped.batch, "");
}

TEST(ListingEntry, AHundredCharacterLineIsOneScreenLine) {
  // 14 columns for the name and 86 for the description make exactly 100, with no line break put
  // in.
  const std::string description(86, 'd');
  Settings wide = exampleSettings();
  wide.descriptionLength = Int16(100);
  EXPECT_EQ(translate("A.ZIP " + description, wide).screen, "A.ZIP         " + description + "\r\n");
}


// The listing's plain-name check goes its own way for speed; it must take and
// refuse exactly the names the host's rule does: every code in every place of
// names of every length, and full stops anywhere.
TEST(ListingEntry, PlainNamesAsTheHostHasThem) {
  // The loops make 27093 names: 15 bases, 256 variants for each of 105 places, and 198 around full
  // stops, with up to 10 characters before and 5 after, beyond the 8 and 3 of a DOS name.
  std::vector<std::string> names;
  for (std::size_t length = 0; length <= 14; ++length) {
    const std::string base = std::string("ABCDEFGH.ZIPXYZ").substr(0, length);
    names.push_back(base);
    for (std::size_t at = 0; at < length; ++at) {
      for (int code = 0; code < 256; ++code) {
        std::string name = base;
        name[at] = static_cast<char>(code);
        names.push_back(name);
      }
    }
  }
  for (std::size_t before = 0; before <= 10; ++before) {
    for (std::size_t after = 0; after <= 5; ++after) {
      names.push_back(std::string(before, 'N') + "." + std::string(after, 'E'));
      names.push_back(std::string(before, 'N') + ".." + std::string(after, 'E'));
      names.push_back(std::string(before, 'N') + "." + std::string(after, 'E') + ".");
    }
  }
  std::vector<std::string> disagreeing;
  for (const std::string& name : names) {
    if (isPlainFileName(Text(name)) != platform::isPlainName(name)) disagreeing.push_back(name);
  }
  // front() is reached only when the expectation fails, and then the list has at least one name.
  EXPECT_TRUE(disagreeing.empty()) << disagreeing.size() << " names, the first \"" << disagreeing.front() << "\"";
}

}  // namespace
}  // namespace quild
