#include "platform/FoldedNames.h"

#include <algorithm>
#include <cstdint>

#include "platform/DosNames.h"

namespace quild::platform {

std::size_t FoldedNames::FoldedHash::operator()(std::string_view name) const {
  // FNV-1a over the folded bytes.
  std::uint64_t hash = 14695981039346656037ull;
  for (const char c : name) {
    hash ^= static_cast<unsigned char>(dosUpper(c));
    hash *= 1099511628211ull;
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
  if (const auto found = std::find(first, last, name); found != last) names_.erase(found);
}

std::vector<std::string> FoldedNames::spellingsOf(std::string_view name) const {
  const auto [first, last] = names_.equal_range(name);
  std::vector<std::string> spellings(first, last);
  std::sort(spellings.begin(), spellings.end());
  return spellings;
}

}  // namespace quild::platform
