#pragma once

#include <compare>
#include <cstdint>

#include "runtime/Failure.h"

namespace quild {

// Every count, length, position and counter of the program: a signed 16-bit
// value whose arithmetic stops the run with "Overflow" when it leaves the range.
class Int16 {
 public:
  static constexpr std::int32_t kMin = -32768;
  static constexpr std::int32_t kMax = 32767;

  constexpr Int16() = default;
  constexpr Int16(std::int16_t value) : value_(value) {}

  // From any wider integer; outside the range is "Overflow".
  static constexpr Int16 checked(long long value) {
    if (value < kMin || value > kMax) raise(Error::Overflow);
    return Int16(static_cast<std::int16_t>(value));
  }

  constexpr std::int16_t value() const { return value_; }

  constexpr Int16& operator++() { return *this = checked(value_ + 1LL); }
  constexpr Int16& operator+=(Int16 other) { return *this = checked(value_ + 0LL + other.value_); }
  constexpr Int16& operator-=(Int16 other) { return *this = checked(value_ + 0LL - other.value_); }
  friend constexpr Int16 operator+(Int16 a, Int16 b) { return a += b; }
  friend constexpr Int16 operator-(Int16 a, Int16 b) { return a -= b; }
  friend constexpr bool operator==(Int16, Int16) = default;
  friend constexpr auto operator<=>(Int16, Int16) = default;

 private:
  std::int16_t value_ = 0;
};

}  // namespace quild
