#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "runtime/PaddedBytes.h"

namespace quild {

// Sixteen bytes, and the marks that comparing them gives: all ones for a
// byte that compares true.
using CodeBlock = unsigned char __attribute__((vector_size(16)));
using MarkBlock = signed char __attribute__((vector_size(16)));

// The first sixteen bytes of padded bytes, those of the slack included.
inline CodeBlock codesAt(PaddedPart bytes) {
  static_assert(sizeof(CodeBlock) <= kSlack);
  CodeBlock codes;
  std::memcpy(&codes, bytes.data(), sizeof codes);
  return codes;
}

// The top bit of each of the sixteen marks as sixteen bits, the first mark's
// lowest, gathered by multiplications.
inline std::uint64_t markBitsPortable(MarkBlock marks) {
  constexpr std::uint64_t kTops = 0x8080808080808080;
  // Each top bit moved to its own place in the highest eight bits.
  constexpr std::uint64_t kGather = 0x0002040810204081;
  std::uint64_t halves[2];
  std::memcpy(halves, &marks, sizeof halves);
  if constexpr (std::endian::native == std::endian::big) {
    halves[0] = __builtin_bswap64(halves[0]);
    halves[1] = __builtin_bswap64(halves[1]);
  }
  return (((halves[0] & kTops) * kGather) >> 56) | ((((halves[1] & kTops) * kGather) >> 56) << 8);
}

// The same; on x86 in the one instruction that gathers the top bits.
inline std::uint64_t markBits(MarkBlock marks) {
#if defined(__SSE2__)
  __m128i block;
  std::memcpy(&block, &marks, sizeof block);
  return static_cast<std::uint16_t>(_mm_movemask_epi8(block));
#else
  return markBitsPortable(marks);
#endif
}

// One bit for each of the first 64 bytes of padded bytes, the first byte's
// lowest: set for the bytes that `marks` marks, those of the slack included.
template <typename Marks>
inline std::uint64_t bitsOf64(PaddedPart bytes, Marks marks) {
  static_assert(4 * sizeof(CodeBlock) <= kSlack);
  const char* const from = bytes.data();
  const auto block = [&](std::size_t at) {
    CodeBlock codes;
    std::memcpy(&codes, from + at, sizeof codes);
    return markBits(marks(codes));
  };
  return block(0) | block(16) << 16 | block(32) << 32 | block(48) << 48;
}

// The bits of bitsOf64 that stand for the first `count` bytes, all of them
// for 64 or more. Without a branch, which the compiler may make of a choice:
// whether a line's last block is a whole one is as good as random.
inline std::uint64_t firstBits(std::size_t count) {
  const std::uint64_t whole = std::uint64_t{0} - static_cast<std::uint64_t>(count >= 64);
  return ((std::uint64_t{1} << (count % 64)) - 1) | whole;
}

// The position of the first byte below `limit`, or the size when none is.
inline std::size_t findBelowPlain(std::string_view bytes, unsigned char limit) {
  const auto below = [limit](char code) { return static_cast<unsigned char>(code) < limit; };
  return static_cast<std::size_t>(std::find_if(bytes.begin(), bytes.end(), below) - bytes.begin());
}

// The same for padded bytes, a pass over 64 bytes at a time that reads into
// the slack past them.
inline std::size_t findBelow(PaddedPart bytes, unsigned char limit) {
  for (std::size_t at = 0; at < bytes.size(); at += 64) {
    const std::uint64_t bits = bitsOf64(bytes.substr(at), [limit](CodeBlock codes) { return codes < limit; });
    // A mark in the slack past the end is none.
    if (bits != 0) return std::min(bytes.size(), at + static_cast<std::size_t>(std::countr_zero(bits)));
  }
  return bytes.size();
}

}  // namespace quild
