#include "runtime/ByteBlocks.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "runtime/Text.h"

namespace quild {
namespace {

using Block = std::array<unsigned char, 16>;

MarkBlock marksOf(const Block& bytes) {
  MarkBlock marks;
  std::memcpy(&marks, bytes.data(), sizeof marks);
  return marks;
}

// Bit i is the top bit of byte i.
std::uint64_t topBits(const Block& bytes) {
  std::uint64_t bits = 0;
  for (std::size_t i = 0; i < bytes.size(); ++i) bits |= static_cast<std::uint64_t>(bytes[i] >> 7) << i;
  return bits;
}

std::vector<Block> edgeBlocks() {
  std::vector<Block> blocks;
  for (const unsigned char all : {0x00, 0xFF, 0x80, 0x7F, 0x01, 0xFE}) {
    Block block;
    block.fill(all);
    blocks.push_back(block);
  }
  // One lane set among clear ones and one clear among set ones, in every place.
  for (std::size_t lane = 0; lane < 16; ++lane) {
    Block one{};
    one[lane] = 0xFF;
    blocks.push_back(one);
    Block high{};
    high[lane] = 0x80;
    blocks.push_back(high);
    Block allBut;
    allBut.fill(0xFF);
    allBut[lane] = 0x7F;
    blocks.push_back(allBut);
  }
  Block alternating;
  for (std::size_t i = 0; i < 16; ++i) alternating[i] = i % 2 == 0 ? 0xFF : 0x00;
  blocks.push_back(alternating);
  return blocks;
}

TEST(ByteBlocks, MarkBitsAgreeWithThePortableGathering) {
  std::vector<Block> blocks = edgeBlocks();
  std::mt19937 random(1993);
  for (int i = 0; i < 20000; ++i) {
    Block block;
    for (auto& byte : block) byte = static_cast<unsigned char>(random());
    blocks.push_back(block);
  }
  for (const Block& block : blocks) {
    const MarkBlock marks = marksOf(block);
    ASSERT_EQ(markBitsPortable(marks), topBits(block));
    ASSERT_EQ(markBits(marks), markBitsPortable(marks));
  }
}

TEST(ByteBlocks, FirstBits) {
  for (std::size_t count = 0; count <= 70; ++count) {
    std::uint64_t bits = 0;
    for (std::size_t i = 0; i < std::min<std::size_t>(count, 64); ++i) bits |= std::uint64_t{1} << i;
    EXPECT_EQ(firstBits(count), bits) << count;
  }
}

// The scan of 64 bytes at a time finds what the plain scan finds, at every
// length and every place, whatever the slack past the end holds.
TEST(ByteBlocks, FindBelowAgreesWithThePlainScan) {
  std::mt19937 random(2024);
  Text text;
  for (std::size_t size = 0; size <= 200; ++size) {
    for (const unsigned char limit : {0x01, 0x0E, 0x20, 0x80, 0xFF}) {
      for (int round = 0; round < 8; ++round) {
        // A longer text first, which leaves in the slack of the shorter one a
        // byte that is not below any limit and then NULs.
        text.assign(std::string(size, 'x') + '\xff' + std::string(69, '\0'));
        std::string bytes(size, '\0');
        for (char& byte : bytes) {
          // Mostly at or above the limit, so that the first one below lies anywhere.
          const unsigned spread = 256u - limit;
          byte = static_cast<char>(random() % 40 == 0 ? random() % 256 : limit + random() % spread);
        }
        text.assign(bytes);
        ASSERT_EQ(findBelow(text.part(), limit), findBelowPlain(text.view(), limit))
            << "size " << size << ", limit " << int{limit};
      }
    }
  }
  for (std::size_t place = 0; place < 130; ++place) {
    std::string bytes(130, 'x');
    bytes[place] = '\r';
    text.assign(bytes);
    EXPECT_EQ(findBelow(text.part(), 0x0E), place);
    EXPECT_EQ(findBelowPlain(text.view(), 0x0E), place);
  }
}

}  // namespace
}  // namespace quild
