/*
 * Keeps a folder's names in a hash multiset whose hash and equality ignore ASCII letter case, so
 * one lookup reaches the spellings that differ only in case. Adding and removing then compare
 * exact bytes within that group, while spellingsOf returns it sorted.
 */
#include "platform/FoldedNames.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "platform/DosNames.h"

namespace quild::platform {

namespace {

constexpr std::uint64_t kOnes = 0x0101010101010101;
constexpr std::uint64_t kTops = 0x8080808080808080;

// Eight bytes with a to z made upper case, as dosUpper makes each.
std::uint64_t foldedWord(std::uint64_t word) {
  // Without top bits, no byte's sum carries into its neighbour: at most 0x7F + 0x1F = 0x9E.
  const std::uint64_t low = word & ~kTops;
  const std::uint64_t fromA = low + kOnes * (0x80 - 'a');
  const std::uint64_t pastZ = low + kOnes * (0x80 - 'z' - 1);
  // A top bit stays only for bytes from a to z; shifted by two it is 0x20, turning 0x61 into 0x41.
  const std::uint64_t letters = fromA & ~pastZ & ~word & kTops;
  return word ^ (letters >> 2);
}

std::uint64_t mixed(std::uint64_t hash, std::uint64_t word) {
  hash = (hash ^ word) * 0x9E3779B97F4A7C15;
  return hash ^ (hash >> 29);
}

}  // namespace

// Eight bytes at a time: names are hashed by the hundred thousand when a
// large folder is read.
std::size_t FoldedNames::FoldedHash::operator()(std::string_view name) const {
  std::uint64_t hash = name.size();
  std::size_t at = 0;
  for (; at + 8 <= name.size(); at += 8) {
    std::uint64_t word;
    std::memcpy(&word, name.data() + at, sizeof word);
    hash = mixed(hash, foldedWord(word));
  }
  if (at < name.size()) {
    // The zeroed rest keeps stray bytes out of the hash.
    std::uint64_t word = 0;
    std::memcpy(&word, name.data() + at, name.size() - at);
    hash = mixed(hash, foldedWord(word));
  }
  return static_cast<std::size_t>(hash);
}

bool FoldedNames::FoldedEqual::operator()(std::string_view a, std::string_view b) const { return sameIgnoringCase(a, b); }

void FoldedNames::add(std::string_view name) {
  const auto [first, last] = names_.equal_range(name);
  if (std::find(first, last, name) == last) names_.emplace(name);
}

void FoldedNames::remove(std::string_view name) {
  const auto [first, last] = names_.equal_range(name);
  // Erased by iterator, since erasing by key would also drop README when readme goes.
  if (const auto found = std::find(first, last, name); found != last) names_.erase(found);
}

std::vector<std::string> FoldedNames::spellingsOf(std::string_view name) const {
  const auto [first, last] = names_.equal_range(name);
  std::vector<std::string> spellings(first, last);
  std::sort(spellings.begin(), spellings.end());
  return spellings;
}

}  // namespace quild::platform
