/*
 * Checks the text added to a flow file: the data file's path, then the TIC's path marked with ^,
 * each ended by CR LF.
 */
#include "hatch/FlowLines.h"

#include <gtest/gtest.h>

namespace quild::hatch {
namespace {

TEST(FlowLinesTest, DataFileThenTheTicToBeDeletedCrLfEnded) {
  EXPECT_EQ(flowLines(std::nullopt, "/srv/bbs/dl/GAME.ZIP", "/var/spool/ftn/tic/QH000001.TIC"),
            "/srv/bbs/dl/GAME.ZIP\r\n^/var/spool/ftn/tic/QH000001.TIC\r\n");
}

TEST(FlowLinesTest, AnUnendedLastLineIsEndedFirst) {
  // Only '\n' counts as a line's end: after a lone '\r' a whole CR LF still goes first.
  const struct {
    std::optional<char> lastByte;
    const char* start;
  } cases[] = {
      {std::nullopt, ""}, {'\n', ""}, {'\r', "\r\n"}, {'P', "\r\n"}, {' ', "\r\n"}, {'\0', "\r\n"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(flowLines(c.lastByte, "/d/F", "/t/T"), std::string(c.start) + "/d/F\r\n^/t/T\r\n");
  }
}

}  // namespace
}  // namespace quild::hatch
