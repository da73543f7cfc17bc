/*
 * Checks how argument words become one alternative of a variant: a hatch, flush, check, help or
 * version request, or a usage error. The helpers parse the words and take out the expected
 * alternative, or a default value when another one came, so a test goes on to its comparisons
 * without dereferencing null. Tables then pair arguments with the description or message they must
 * give.
 */
#include "hatch/CommandLine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quild::hatch {
namespace {

CommandLine parse(const std::vector<std::string>& arguments) { return parseCommandLine(arguments); }

// ADD_FAILURE marks the test failed but lets it run on, so the parser's message is printed along
// with the comparisons that follow.
HatchRequest request(const std::vector<std::string>& arguments) {
  const auto line = parse(arguments);
  if (const auto* error = std::get_if<UsageError>(&line)) ADD_FAILURE() << error->message;
  const auto* request = std::get_if<HatchRequest>(&line);
  return request ? *request : HatchRequest{};
}

// The fallback text equals none of the expected messages, so a line that is wrongly accepted fails
// the comparison.
std::string usageError(const std::vector<std::string>& arguments) {
  const auto line = parse(arguments);
  const auto* error = std::get_if<UsageError>(&line);
  return error ? error->message : "(no usage error)";
}

TEST(HatchCommandLineTest, TheLineQuildWrites) {
  const auto got = request({"/cC:\\TICK\\HATCH.CFG", "/aNEWFILES", "/fGAME.ZIP", "/dA", "fine", "game"});
  EXPECT_EQ(got.config, "C:\\TICK\\HATCH.CFG");
  EXPECT_EQ(got.area, "NEWFILES");
  EXPECT_EQ(got.file, "GAME.ZIP");
  EXPECT_EQ(got.description, "A fine game");
}

TEST(HatchCommandLineTest, SwitchesInAnyCaseAndOrderConfigurationOptional) {
  const auto got = request({"/FGAME.ZIP", "/Anewfiles"});
  // An absent /c is told by nullopt, not by an empty string.
  EXPECT_EQ(got.config, std::nullopt);
  EXPECT_EQ(got.area, "newfiles");
  EXPECT_EQ(got.file, "GAME.ZIP");
  EXPECT_EQ(got.description, "");
  // A bare /D already starts the description: the /fA.ZIP after it is text, where before it a
  // second /f would be a usage error.
  EXPECT_EQ(request({"/aA", "/fF", "/D", "/fA.ZIP", "/C/etc/h.cfg"}).description, "/fA.ZIP /C/etc/h.cfg")
      << "after /d everything is description";
}

TEST(HatchCommandLineTest, DescriptionWordsAreJoinedWithSingleBlanks) {
  // An empty word adds nothing, not even a blank: "/dOne", "" and "two" give "One two".
  const struct {
    std::vector<std::string> words;
    const char* description;
  } cases[] = {
      {{"/d"}, ""},
      {{"/dOne"}, "One"},
      {{"/d", "One", "two"}, "One two"},
      {{"/dOne", "", "two"}, "One two"},
      {{"/dOne", "--help", "--", "/aX"}, "One --help -- /aX"},
      {{"/d100%", "off"}, "100% off"},
  };
  for (const auto& c : cases) {
    // The area and the file must come before the row's words, since /d would take them into the
    // description.
    std::vector<std::string> arguments{"/aA", "/fF"};
    arguments.insert(arguments.end(), c.words.begin(), c.words.end());
    EXPECT_EQ(request(arguments).description, c.description);
  }
}

TEST(HatchCommandLineTest, HelpAndVersion) {
  EXPECT_TRUE(std::holds_alternative<HelpRequest>(parse({"--help"})));
  EXPECT_TRUE(std::holds_alternative<VersionRequest>(parse({"--version"})));
  EXPECT_TRUE(std::holds_alternative<HelpRequest>(parse({"/aA", "--help", "--version"}))) << "the first one counts";
  // --version settles the result before /xx is reached, so neither the unknown word nor the
  // missing area is an error.
  EXPECT_TRUE(std::holds_alternative<VersionRequest>(parse({"/fF", "--version", "/xx"})));
  // A lone -- ends the options but not the switches: --help after it is an unknown argument, while
  // /aA in the next check still counts.
  EXPECT_EQ(usageError({"/aA", "/fF", "--", "--help"}), "unknown argument \"--help\"");
  EXPECT_EQ(request({"--", "/aA", "/fF", "/dX"}).area, "A");
}

TEST(HatchCommandLineTest, UsageErrors) {
  // The rows also fix which complaint wins. With nothing given, the area is missed before the
  // file. A bare /a does not take the next word as its value, so "/a", "NEWFILES" is an /a without
  // a tag. After "/dX" the "/fF" is description, hence the missing file. A switch repeated in
  // another case is still a repeat.
  const struct {
    std::vector<std::string> arguments;
    const char* message;
  } cases[] = {
      {{}, "no area: /aAREA is missing"},
      {{"/fF"}, "no area: /aAREA is missing"},
      {{"/aA"}, "no file: /fFILE is missing"},
      {{"/aA", "/dX", "/fF"}, "no file: /fFILE is missing"},
      {{"/a", "/fF"}, "/a without an area tag (/aAREA)"},
      {{"/aA", "/f"}, "/f without a file name (/fFILE)"},
      {{"/c", "/aA", "/fF"}, "/c without a configuration name (/cCONFIG)"},
      {{"/aA", "/aB", "/fF"}, "/a is given twice"},
      {{"/aA", "/fF", "/FG"}, "/f is given twice"},
      {{"/cX", "/CY", "/aA", "/fF"}, "/c is given twice"},
      {{"/aA", "/fF", "/x"}, "unknown argument \"/x\""},
      {{"/aA", "/fF", "/"}, "unknown argument \"/\""},
      {{"/aA", "/fF", "GAME.ZIP"}, "unknown argument \"GAME.ZIP\""},
      {{"/aA", "/fF", ""}, "unknown argument \"\""},
      {{"/a", "NEWFILES", "/fF"}, "/a without an area tag (/aAREA)"},
      {{"/aA", "/fF", "-h"}, "unknown argument \"-h\""},
      {{"--helpme"}, "unknown option \"--helpme\""},
      {{"/aA", "/fF", "--", "--"}, "unknown argument \"--\""},
      {{"--flush", "--check"}, "--flush and --check do not go together"},
      {{"--flush", "/aA"}, "--flush takes no /a, /f or /d"},
      {{"/fF", "--flush"}, "--flush takes no /a, /f or /d"},
      {{"--flush", "/d"}, "--flush takes no /a, /f or /d"},
      {{"--check", "/aA", "/fF"}, "--check takes no /f or /d"},
      {{"--check", "/dX"}, "--check takes no /f or /d"},
      {{"--check", "/x"}, "unknown argument \"/x\""},
      {{"--check", "/aA", "/aB"}, "/a is given twice"},
      {{"--checks"}, "unknown option \"--checks\""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(usageError(c.arguments), c.message) << ::testing::PrintToString(c.arguments);
  }
}

// The request of type `Request` that `arguments` make.
template <typename Request>
Request requested(const std::vector<std::string>& arguments) {
  const auto line = parse(arguments);
  const auto* request = std::get_if<Request>(&line);
  // Stricter than request(): every other alternative fails here, not just a usage error.
  EXPECT_TRUE(request) << ::testing::PrintToString(arguments);
  return request ? *request : Request{};
}

TEST(HatchCommandLineTest, FlushAndCheckTakeTheConfigurationAndTheCheckAnArea) {
  const auto flush = requested<FlushRequest>;
  const auto check = requested<CheckRequest>;
  EXPECT_EQ(flush({"--flush"}).config, std::nullopt);
  EXPECT_EQ(flush({"/C/etc/h.cfg", "--flush"}).config, "/etc/h.cfg") << "an option anywhere before /d";
  EXPECT_EQ(check({"--check"}).area, std::nullopt);
  const CheckRequest both = check({"--check", "/cC:\\TICK\\HATCH.CFG", "/aNEWFILES"});
  EXPECT_EQ(both.config, "C:\\TICK\\HATCH.CFG");
  EXPECT_EQ(both.area, "NEWFILES");
  EXPECT_TRUE(std::holds_alternative<HelpRequest>(parse({"--check", "--help"})));
  EXPECT_EQ(request({"/aA", "/fF", "/d", "--check"}).description, "--check") << "after /d it is description";
}

}  // namespace
}  // namespace quild::hatch
