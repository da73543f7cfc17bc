/*
 * Prints through the run's console and compares the exact bytes that come out when output is
 * redirected. The console keeps a column counter across calls, and that counter decides whether a
 * line break goes before an item, so the order of the prints within a case matters.
 */
#include "runtime/Console.h"

#include <gtest/gtest.h>

#include "support/InProcessRun.h"
#include "support/TempTree.h"

namespace quild {
namespace {

// The members depend on their order: run is built on tree, and console refers into run's context.
class ConsoleRedirected : public ::testing::Test {
 protected:
  test::TempTree tree;
  test::InProcessRun run{tree.root(), tree.root()};
  Console& console = run.context().console;
};

TEST_F(ConsoleRedirected, FitRuleBreaksBeforeAnItemThatDoesNotFit) {
  const Text seventy(std::string(70, 'a'));
  console.printText(seventy);
  console.printText(Text(std::string(10, 'b')));  // exactly the ten columns left
  console.endLine();
  console.printText(seventy);
  // 70 + 11 is 81, one more than the 80 columns, so the break comes before the item and the item
  // itself stays whole.
  console.printText(Text(std::string(11, 'c')));
  console.endLine();
  console.printText(Text(std::string(100, 'd')));  // at the first column: never broken
  console.endLine();
  EXPECT_EQ(run.output(), std::string(70, 'a') + std::string(10, 'b') + "\r\n" + std::string(70, 'a') + "\r\n" +
                              std::string(11, 'c') + "\r\n" + std::string(100, 'd') + "\r\n");
}

TEST_F(ConsoleRedirected, NumberForm) {
  // A number that is not negative has a blank in place of the sign, and each number is followed by
  // one blank; hence two blanks before the 0.
  for (const int n : {7, -12, 0, -32768, 32767}) console.printNumber(Int16(static_cast<std::int16_t>(n)));
  console.endLine();
  EXPECT_EQ(run.output(), " 7 -12  0 -32768  32767 \r\n");
}

TEST_F(ConsoleRedirected, LineBreaksNulAndTabs) {
  // The length is given because the literal holds a NUL. A lone carriage return or line feed comes
  // out as both, and the NUL is dropped.
  console.printText(Text(std::string_view("a\rb\nc\0d", 7)));
  console.endLine();
  EXPECT_EQ(run.output(), "a\r\nb\r\ncd\r\n");
}

TEST_F(ConsoleRedirected, ColumnCounterFollowsTabsAndLineBreaks) {
  // A tab from column 8 goes to 17, so 64 columns remain: 64 fit, 65 do not.
  console.printText(Text("1234567\t"));
  console.printText(Text(std::string(64, 'x')));
  console.endLine();
  console.printText(Text("1234567\t"));
  console.printText(Text(std::string(65, 'y')));
  console.endLine();
  // A vertical tab returns to the first column without a line end.
  console.printText(Text(std::string(75, 'z') + "\x0b"));
  // 75 + 20 would pass column 80 and force a break, had the vertical tab not set the counter back.
  console.printText(Text(std::string(20, 'w')));
  console.endLine();
  EXPECT_EQ(run.output(), "1234567\t" + std::string(64, 'x') + "\r\n1234567\t\r\n" + std::string(65, 'y') + "\r\n" +
                              std::string(75, 'z') + "\x0b" + std::string(20, 'w') + "\r\n");
}

}  // namespace
}  // namespace quild
