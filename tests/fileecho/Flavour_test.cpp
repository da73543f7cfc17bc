/*
 * Checks that parseFlavour reads five keywords in any letter case, that each flavour has its own
 * flow file extension, and that other words give nothing.
 */
#include "fileecho/Flavour.h"

#include <gtest/gtest.h>

namespace quild::fileecho {
namespace {

TEST(FlavourTest, KeywordsInAnyCaseAndTheirFlowFiles) {
  const struct {
    const char* word;
    Flavour flavour;
    const char* extension;
  } cases[] = {
      {"normal", Flavour::Normal, ".flo"},       {"NORMAL", Flavour::Normal, ".flo"},
      {"crash", Flavour::Crash, ".clo"},         {"Crash", Flavour::Crash, ".clo"},
      {"hold", Flavour::Hold, ".hlo"},           {"hOLD", Flavour::Hold, ".hlo"},
      {"direct", Flavour::Direct, ".dlo"},       {"DIRECT", Flavour::Direct, ".dlo"},
      {"immediate", Flavour::Immediate, ".ilo"}, {"Immediate", Flavour::Immediate, ".ilo"},
  };
  for (const auto& c : cases) {
    const auto flavour = parseFlavour(c.word);
    ASSERT_TRUE(flavour) << c.word;
    EXPECT_EQ(*flavour, c.flavour) << c.word;
    EXPECT_EQ(flowExtension(*flavour), c.extension) << c.word;
    // Whatever case the word came in, the name written for its flavour has to parse to the same
    // flavour again.
    EXPECT_EQ(parseFlavour(flavourName(*flavour)), flavour) << "its own name reads back";
  }
}

TEST(FlavourTest, OtherWordsAreNoFlavour) {
  // Only a whole word counts: a beginning ("norm"), a longer word ("normally") or a trailing blank
  // ("crash ") is refused.
  for (const char* word : {"", "norm", "normally", "continuous", "flo", "crash ", "hld"}) {
    EXPECT_FALSE(parseFlavour(word)) << '"' << word << '"';
  }
}

}  // namespace
}  // namespace quild::fileecho
