#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <stdexcept>
#include <string_view>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "runtime/Failure.h"

namespace quild {

// Every allocation for a text goes through here, so that no memory for it
// ends the run with "Out of string space" rather than a crash.
template <typename Action>
void withTextMemory(Action action) {
  try {
    action();
  } catch (const std::bad_alloc&) {
    raise(Error::OutOfStringSpace);
  } catch (const std::length_error&) {
    raise(Error::OutOfStringSpace);
  }
}

// The storage of bytes that hold anything reaches this many bytes past their
// end, so that the short pieces of which lines are made are copied and
// looked through in moves of a fixed size, without a look at their length
// first.
inline constexpr std::size_t kSlack = 64;

// Bytes in such storage.
struct PaddedPart {
  std::string_view view;
};

// Copies `bytes`, whose storage reaches kSlack bytes past them, to `to`,
// which has as much room past them: a word in one move of 16 bytes, a line
// in moves of kSlack, the last reaching into the slack.
inline void copyPadded(char* to, std::string_view bytes) {
  if (bytes.empty()) return;
  if (bytes.size() <= 16) {
    std::memcpy(to, bytes.data(), 16);
  } else if (bytes.size() <= kSlack) {
    std::memcpy(to, bytes.data(), kSlack);
  } else {
    for (std::size_t at = 0; at < bytes.size(); at += kSlack) std::memcpy(to + at, bytes.data() + at, kSlack);
  }
}

// Growable bytes, at most `kLongest` of them (more is "Illegal function
// call"), in storage with kSlack bytes past them; running out of memory is
// "Out of string space". The storage is kept as they shrink.
template <std::size_t kLongest>
class PaddedBytes {
 public:
  PaddedBytes() noexcept = default;
  PaddedBytes(const PaddedBytes& other) { assign(other.view()); }
  PaddedBytes(PaddedBytes&& other) noexcept
      : storage_(std::move(other.storage_)), size_(std::exchange(other.size_, 0)),
        capacity_(std::exchange(other.capacity_, 0)) {}
  PaddedBytes& operator=(const PaddedBytes& other) {
    if (this != &other) assign(other.view());
    return *this;
  }
  PaddedBytes& operator=(PaddedBytes&& other) noexcept {
    storage_ = std::move(other.storage_);
    size_ = std::exchange(other.size_, 0);
    capacity_ = std::exchange(other.capacity_, 0);
    return *this;
  }
  ~PaddedBytes() = default;

  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  std::string_view view() const { return {storage_.get(), size_}; }
  PaddedPart part() const { return {view()}; }

  void append(std::string_view bytes) {
    if (bytes.size() > capacity_ - size_) return appendMoving(bytes);
    if (!bytes.empty()) std::memcpy(storage_.get() + size_, bytes.data(), bytes.size());
    size_ += bytes.size();
  }
  // A piece of up to kSlack bytes is one move.
  void append(PaddedPart bytes) {
    if (bytes.view.size() > capacity_ - size_) return appendMoving(bytes.view);
    copyPadded(storage_.get() + size_, bytes.view);
    size_ += bytes.view.size();
  }
  void append(char code) {
    if (capacity_ == size_) return appendMoving(std::string_view(&code, 1));
    storage_[size_++] = code;
  }
  PaddedBytes& operator+=(std::string_view bytes) {
    append(bytes);
    return *this;
  }
  PaddedBytes& operator+=(char code) {
    append(code);
    return *this;
  }
  // Replaces the bytes, keeping the storage.
  void assign(std::string_view bytes) {
    if (bytes.size() > capacity_) return replaceMoving(bytes);
    if (!bytes.empty()) std::memmove(storage_.get(), bytes.data(), bytes.size());
    size_ = bytes.size();
  }
  // The same from storage other than this one's.
  void assign(PaddedPart bytes) {
    if (bytes.view.size() > capacity_) return replaceMoving(bytes.view);
    copyPadded(storage_.get(), bytes.view);
    size_ = bytes.view.size();
  }
  void clear() { size_ = 0; }

 private:
  // Into new, larger storage: the bytes so far (or none) and `bytes`, which
  // may lie in the old storage.
  void appendMoving(std::string_view bytes) { move(size_, bytes); }
  void replaceMoving(std::string_view bytes) { move(0, bytes); }
  void move(std::size_t kept, std::string_view bytes);

  std::unique_ptr<char[]> storage_;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
};

inline constexpr std::size_t kUnbounded = std::numeric_limits<std::size_t>::max() / 4;

template <std::size_t kLongest>
void PaddedBytes<kLongest>::move(std::size_t kept, std::string_view bytes) {
  const std::size_t needed = kept + bytes.size();
  if (needed > kLongest) raise(Error::IllegalFunctionCall);
  // Doubling, so that bytes that come a piece at a time move only a few times.
  const std::size_t capacity = std::min(kLongest, std::max({needed, 2 * capacity_, std::size_t{32}}));
  std::unique_ptr<char[]> storage;
  withTextMemory([&] { storage = std::make_unique_for_overwrite<char[]>(capacity + kSlack); });
  if (kept > 0) std::memcpy(storage.get(), storage_.get(), kept);
  if (!bytes.empty()) std::memcpy(storage.get() + kept, bytes.data(), bytes.size());
  storage_ = std::move(storage);
  size_ = needed;
  capacity_ = capacity;
}

// Sixteen codes, and the marks that comparing them gives: all ones for a
// code that compares true.
using CodeBlock = unsigned char __attribute__((vector_size(16)));
using MarkBlock = signed char __attribute__((vector_size(16)));

inline CodeBlock codesAt(const char* from) {
  CodeBlock codes;
  std::memcpy(&codes, from, sizeof codes);
  return codes;
}

// The marks as sixteen bits, the first code's lowest: on x86 one instruction
// that gathers the top bits, elsewhere multiplications that do the same.
inline std::uint64_t markBits(MarkBlock marks) {
#if defined(__SSE2__)
  __m128i block;
  std::memcpy(&block, &marks, sizeof block);
  return static_cast<std::uint16_t>(_mm_movemask_epi8(block));
#else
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
#endif
}

// One bit for each of the 64 codes from `from` on, the first code's lowest:
// set for the codes that `marks` marks.
template <typename Marks>
inline std::uint64_t bitsOf64(const char* from, Marks marks) {
  static_assert(4 * sizeof(CodeBlock) <= kSlack);
  return markBits(marks(codesAt(from))) | markBits(marks(codesAt(from + 16))) << 16 |
         markBits(marks(codesAt(from + 32))) << 32 | markBits(marks(codesAt(from + 48))) << 48;
}

// The bits of bitsOf64 that stand for the first `count` codes (at most 64).
inline std::uint64_t firstBits(std::size_t count) {
  return count >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << count) - 1;
}

// The position of the first code below `limit` in padded bytes, or their
// size; sixty-four codes at a time, reading into the slack past them.
inline std::size_t findBelow(PaddedPart bytes, unsigned char limit) {
  const std::string_view view = bytes.view;
  for (std::size_t at = 0; at < view.size(); at += 64) {
    const std::uint64_t bits = bitsOf64(view.data() + at, [limit](CodeBlock codes) { return codes < limit; });
    // A mark in the slack past the end is none.
    if (bits != 0) return std::min(view.size(), at + static_cast<std::size_t>(std::countr_zero(bits)));
  }
  return view.size();
}

}  // namespace quild
