#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace quild::platform {

// The entries of one folder, found by their names regardless of letter case:
// every spelling is kept, so that the first in byte order is known however
// the names come and go.
class FoldedNames {
 public:
  void add(std::string_view name);
  // The same for a name of the folder's listing, which gives each name once.
  void addListed(std::string_view name) { names_.emplace(name); }
  void remove(std::string_view name);
  void reserve(std::size_t names) { names_.reserve(names); }
  // The entries that `name` names regardless of case, in byte order.
  std::vector<std::string> spellingsOf(std::string_view name) const;
  std::size_t size() const { return names_.size(); }

 private:
  // Hashed and compared as DOS letter case has it: only a to z fold.
  struct FoldedHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view name) const;
  };
  struct FoldedEqual {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const;
  };

  std::unordered_multiset<std::string, FoldedHash, FoldedEqual> names_;
};

}  // namespace quild::platform
