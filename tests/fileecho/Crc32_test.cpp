/*
 * Checks crc32() over whole strings and the Crc32 object fed in pieces, both against fixed values.
 * The piecewise test reuses a constant from the first table, so the two ways have to agree.
 */
#include "fileecho/Crc32.h"

#include <gtest/gtest.h>

#include <string>

namespace quild::fileecho {
namespace {

TEST(Crc32Test, CheckValues) {
  const struct {
    // A std::string and not a char pointer, because the case of four zero bytes needs its length
    // kept.
    std::string bytes;
    std::uint32_t crc;
  } cases[] = {
      {"123456789", 0xCBF43926u},
      {"", 0x00000000u},
      {"a", 0xE8B7BE43u},
      {"The quick brown fox jumps over the lazy dog", 0x414FA339u},
      {std::string("\0\0\0\0", 4), 0x2144DF1Cu},
  };
  for (const auto& c : cases) EXPECT_EQ(crc32(c.bytes), c.crc) << '"' << c.bytes << '"';
}

TEST(Crc32Test, EveryByteValueCounts) {
  std::string all;
  for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
  EXPECT_EQ(crc32(all), 0x29058C73u);
}

TEST(Crc32Test, PiecesGiveTheSameValueAsOneWhole) {
  const std::string text = "The quick brown fox jumps over the lazy dog";
  // The cut runs up to and including the size, so the first or the last piece is empty in turn.
  for (std::size_t cut = 0; cut <= text.size(); ++cut) {
    Crc32 crc;
    crc.update(text.substr(0, cut));
    crc.update("");
    crc.update(text.substr(cut));
    EXPECT_EQ(crc.value(), 0x414FA339u) << "cut at " << cut;
  }
  std::string block;
  for (int b = 0; b < 256; ++b) block += static_cast<char>(b);
  Crc32 crc;
  for (int i = 0; i < 1000; ++i) crc.update(block);
  EXPECT_EQ(crc.value(), 0xFC70AF1Au);
}

}  // namespace
}  // namespace quild::fileecho
