#include "runtime/PaddedBytes.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "runtime/ByteBlocks.h"
#include "runtime/Text.h"

namespace quild {
namespace {

// Bytes of one length, each its own, so that a copy that shifts or drops one
// shows.
std::string distinct(std::size_t size, char first) {
  std::string bytes(size, '\0');
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(first + i % 90);
  return bytes;
}

// Padded pieces are copied in moves of 16 and 64 bytes that reach into the
// slack: the bytes are those of a plain copy at every length, onto bytes of
// every length, in a text and in unbounded storage as they grow.
TEST(PaddedBytes, PaddedCopiesHoldWhatPlainCopiesHold) {
  for (std::size_t before = 0; before <= 70; before += 7) {
    for (std::size_t size = 0; size <= 200; ++size) {
      const std::string bytes = distinct(size, '0');
      const Text piece(bytes);
      const std::string head = distinct(before, 'A');

      Text appended(head);
      appended.append(piece.part());
      appended.append(piece.part().substr(size / 2));
      EXPECT_EQ(appended.view(), head + bytes + bytes.substr(size / 2)) << before << " + " << size;

      PaddedBytes<kUnbounded> grown;
      grown.append(std::string_view(head));
      for (int i = 0; i < 3; ++i) grown.append(piece.part());
      EXPECT_EQ(grown.view(), head + bytes + bytes + bytes) << before << " + 3 x " << size;

      Text assigned(head);
      assigned.assign(piece.part());
      EXPECT_EQ(assigned.view(), bytes) << before << " := " << size;
    }
  }
}

TEST(PaddedBytes, StorageNeverMadeStillHasSlackToRead) {
  const Text empty;
  ASSERT_NE(empty.part().data(), nullptr);
  EXPECT_EQ(markBits(codesAt(empty.part()) == 0), 0xFFFFu);
  EXPECT_EQ(findBelow(empty.part(), 0xFF), 0u);
}

TEST(PaddedBytes, PartsOfPartsStayWithin) {
  const Text text("ABCDEF");
  EXPECT_EQ(text.part().substr(2).view(), "CDEF");
  EXPECT_EQ(text.part().substr(2, 100).view(), "CDEF");
  EXPECT_EQ(text.part().substr(6).view(), "");
  EXPECT_THROW(text.part().substr(7), std::out_of_range);
}

// Pieces copied into a buffer land where they are put and leave the bytes
// before them alone; they must end within the buffer.
TEST(PaddedBuffer, PiecesGoWhereTheyArePut) {
  constexpr std::size_t kSize = 200;
  const Text padded(distinct(70, '0'));
  const std::string plain = distinct(9, 'a');
  for (std::size_t at = 0; at + 70 + 9 + 10 <= kSize; ++at) {
    PaddedBuffer<kSize> buffer;
    const std::string before = distinct(at, 'A');
    buffer.copyIn(0, std::string_view(before));
    const std::size_t end = buffer.copyIn(at, padded.part(), std::string_view(plain), padded.part().substr(60));
    EXPECT_EQ(end, at + 70 + 9 + 10);
    EXPECT_EQ(buffer.part(0, at).view(), before) << at;
    EXPECT_EQ(buffer.part(at, end - at).view(), std::string(padded.view()) + plain + std::string(padded.view().substr(60)))
        << at;
  }
  PaddedBuffer<kSize> buffer;
  EXPECT_EQ(buffer.copyIn(kSize - 70, padded.part()), kSize);
  EXPECT_THROW(buffer.copyIn(kSize - 69, padded.part()), std::out_of_range);
  EXPECT_THROW(buffer.copyIn(kSize + 1, std::string_view()), std::out_of_range);
  EXPECT_EQ(buffer.part(kSize - 5, 100).size(), 5u);
  EXPECT_THROW(buffer.part(kSize + 1, 0), std::out_of_range);
}

// The moves write whole blocks of 64 bytes, which must end before the bytes
// they copy.
TEST(PaddedBuffer, BytesMoveToTheStart) {
  const std::string bytes = distinct(200, '0');
  for (const std::size_t count : {0u, 1u, 16u, 17u, 63u, 64u}) {
    PaddedBuffer<200> buffer;
    buffer.copyIn(0, std::string_view(bytes));
    buffer.moveToStart(64, count);
    EXPECT_EQ(buffer.part(0, count).view(), bytes.substr(64, count)) << count;
    EXPECT_EQ(buffer.part(64, 136).view(), bytes.substr(64)) << count;
  }
  PaddedBuffer<200> buffer;
  EXPECT_THROW(buffer.moveToStart(64, 65), std::out_of_range);
  EXPECT_THROW(buffer.moveToStart(40, 10), std::out_of_range);
}

}  // namespace
}  // namespace quild
