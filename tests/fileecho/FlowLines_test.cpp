/*
 * Checks both directions of the flow file's text: flowLines makes the bytes to append for pairs of
 * data file and TIC, and flowFileLines splits a file's bytes into lines with their positions.
 */
#include "fileecho/FlowLines.h"

#include <gtest/gtest.h>

namespace quild::fileecho {
namespace {

TEST(FlowLinesTest, EachDataFileThenItsTicBothToBeDeletedCrLfEnded) {
  EXPECT_EQ(flowLines(std::nullopt, {{"/o/quild-spool/QH000001/GAME.ZIP", "/t/QH000001.TIC"},
                                     {"/o/quild-spool/QH000002/TOOL.ARJ", "/t/QH000002.TIC"}}),
            "^/o/quild-spool/QH000001/GAME.ZIP\r\n^/t/QH000001.TIC\r\n"
            "^/o/quild-spool/QH000002/TOOL.ARJ\r\n^/t/QH000002.TIC\r\n");
  // With no files there is nothing to append, not even a line end.
  EXPECT_EQ(flowLines('\n', {}), "");
}

TEST(FlowLinesTest, AnUnendedLastLineIsEndedFirst) {
  const struct {
    // The last byte already in the flow file, or nothing if there is none. Only LF counts as an
    // ended line; after a lone CR a full CR LF still comes first.
    std::optional<char> lastByte;
    const char* start;
  } cases[] = {
      {std::nullopt, ""}, {'\n', ""}, {'\r', "\r\n"}, {'P', "\r\n"}, {' ', "\r\n"}, {'\0', "\r\n"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(flowLines(c.lastByte, {{"/d/F", "/t/T"}}), std::string(c.start) + "^/d/F\r\n^/t/T\r\n");
  }
}

TEST(FlowLinesTest, AFlowFilesLinesWithTheirDirectivesAndWhereTheyAre) {
  const std::string bytes = "^/a\r\n~/b\n/c\r\n#/d\n\r\n@/e";
  const auto lines = flowFileLines(bytes);
  ASSERT_EQ(lines.size(), 6u);
  const struct {
    char directive;
    const char* path;
    const char* raw;
  } expected[] = {{'^', "/a", "^/a\r\n"}, {'~', "/b", "~/b\n"}, {0, "/c", "/c\r\n"},
                  {'#', "/d", "#/d\n"},   {0, "", "\r\n"},      {'@', "/e", "@/e"}};
  for (std::size_t i = 0; i < lines.size(); ++i) {
    EXPECT_EQ(lines[i].directive, expected[i].directive) << i;
    EXPECT_EQ(lines[i].path, expected[i].path) << i;
    // The range from begin to end takes in the line's own ending, so cutting it out removes the
    // line whole: the first line here is bytes 0 to 5.
    EXPECT_EQ(bytes.substr(lines[i].begin, lines[i].end - lines[i].begin), expected[i].raw) << i;
  }
  EXPECT_TRUE(flowFileLines("").empty());
}

}  // namespace
}  // namespace quild::fileecho
