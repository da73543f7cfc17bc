#pragma once

#include <algorithm>
#include <array>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <stdexcept>
#include <string_view>
#include <utility>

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

// The spare bytes past the end of padded storage: the short pieces of which
// lines are made are copied and scanned in blocks of a fixed size, without a
// look at their length first.
inline constexpr std::size_t kSlack = 64;

template <std::size_t kLongest>
class PaddedBytes;
template <std::size_t kSize>
class PaddedBuffer;

// Bytes whose storage holds at least kSlack more bytes past their end. Code
// that holds a PaddedPart may read up to kSlack bytes past its end; what it
// finds there is no part of it. Only the types that own such storage make
// one (PaddedBytes, PaddedBuffer), and a part of a PaddedPart lies within it
// and so keeps the slack: no other bytes can be taken for padded ones.
class PaddedPart {
 public:
  std::string_view view() const { return bytes_; }
  const char* data() const { return bytes_.data(); }
  std::size_t size() const { return bytes_.size(); }
  bool empty() const { return bytes_.empty(); }
  // At most `count` bytes from `from` on; a `from` past the end is
  // std::out_of_range, as for a string_view.
  PaddedPart substr(std::size_t from, std::size_t count = std::string_view::npos) const {
    return PaddedPart(bytes_.substr(from, count));
  }

 private:
  template <std::size_t>
  friend class PaddedBytes;
  template <std::size_t>
  friend class PaddedBuffer;

  explicit PaddedPart(std::string_view bytes) : bytes_(bytes) {}

  // Copies the bytes to `to`, which has kSlack bytes of room past them too:
  // up to 16 in one move of 16 bytes, up to kSlack in one of kSlack, longer
  // ones in blocks of kSlack, the last reaching into the slack.
  void copyTo(char* to) const {
    if (bytes_.empty()) return;
    const char* const from = bytes_.data();
    if (bytes_.size() <= 16) {
      std::memcpy(to, from, 16);
    } else if (bytes_.size() <= kSlack) {
      copySlack(to, from);
    } else {
      for (std::size_t at = 0; at < bytes_.size(); at += kSlack) copySlack(to + at, from + at);
    }
  }
  // As four copies of 16 bytes: the compiler may make one copy of kSlack a
  // string instruction, which is slow to start.
  static void copySlack(char* to, const char* from) {
    static_assert(kSlack == 4 * 16);
    std::memcpy(to, from, 16);
    std::memcpy(to + 16, from + 16, 16);
    std::memcpy(to + 32, from + 32, 16);
    std::memcpy(to + 48, from + 48, 16);
  }

  std::string_view bytes_;
};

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
  // Before any storage is made, the bytes are none in a block of slack alone.
  PaddedPart part() const { return PaddedPart({storage_ ? storage_.get() : kNoStorage, size_}); }

  void append(std::string_view bytes) {
    if (bytes.size() > capacity_ - size_) return appendMoving(bytes);
    if (!bytes.empty()) std::memcpy(storage_.get() + size_, bytes.data(), bytes.size());
    size_ += bytes.size();
  }
  // A piece of up to kSlack bytes is one move. Not for a part of these same
  // bytes, which the block copies would overlap: that takes the string_view form.
  void append(PaddedPart bytes) {
    assert(!holds(bytes));
    if (bytes.size() > capacity_ - size_) return appendMoving(bytes.view());
    bytes.copyTo(storage_.get() + size_);
    size_ += bytes.size();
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
    assert(!holds(bytes));
    if (bytes.size() > capacity_) return replaceMoving(bytes.view());
    bytes.copyTo(storage_.get());
    size_ = bytes.size();
  }
  void clear() { size_ = 0; }

 private:
  static constexpr char kNoStorage[kSlack] = {};

  // Whether `bytes` lie in this storage.
  bool holds(PaddedPart bytes) const {
    const auto from = reinterpret_cast<std::uintptr_t>(bytes.data());
    const auto start = reinterpret_cast<std::uintptr_t>(storage_.get());
    return from - start < capacity_ + kSlack;
  }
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

// A buffer of kSize bytes with kSlack more past them, so that its parts are
// padded and pieces copied into it may reach into what follows them.
template <std::size_t kSize>
class PaddedBuffer {
 public:
  char* data() { return bytes_.data(); }
  const char* data() const { return bytes_.data(); }
  char& operator[](std::size_t at) { return bytes_[at]; }
  char operator[](std::size_t at) const { return bytes_[at]; }

  // At most `count` bytes from `at` on, within the kSize bytes.
  PaddedPart part(std::size_t at, std::size_t count) const {
    return PaddedPart(std::string_view(bytes_.data(), kSize).substr(at, count));
  }
  // Copies the pieces (padded parts or any other bytes) one after the other
  // to `at`, and gives the place after them. They must end within the kSize
  // bytes (std::out_of_range otherwise), so that the block copies of padded pieces
  // stay in the slack.
  template <typename... Pieces>
  std::size_t copyIn(std::size_t at, Pieces... pieces) {
    const std::size_t size = (pieces.size() + ...);
    if (at > kSize || size > kSize - at) throw std::out_of_range("PaddedBuffer::copyIn");
    char* to = bytes_.data() + at;
    ((to = copy(to, pieces)), ...);
    return at + size;
  }
  // Copies `count` bytes from `from` on to the start, in the block copies of padded
  // bytes; the blocks of kSlack that they write must end before `from`
  // (std::out_of_range otherwise), so that they overwrite nothing they copy.
  void moveToStart(std::size_t from, std::size_t count) {
    const PaddedPart bytes = part(from, count);
    if ((bytes.size() + kSlack - 1) / kSlack * kSlack > from) throw std::out_of_range("PaddedBuffer::moveToStart");
    bytes.copyTo(bytes_.data());
  }

 private:
  static char* copy(char* to, PaddedPart bytes) {
    bytes.copyTo(to);
    return to + bytes.size();
  }
  static char* copy(char* to, std::string_view bytes) {
    if (!bytes.empty()) std::memcpy(to, bytes.data(), bytes.size());
    return to + bytes.size();
  }

  std::array<char, kSize + kSlack> bytes_{};
};

}  // namespace quild
