#pragma once

#include <array>
#include <string_view>

namespace quild::platform {

// A name pattern as MS-DOS's directory search reads it: eight name and three
// extension places, "?" matching any character there (or none), "*" filling
// its field with "?". Only plain 8.3 names match.
class DosPattern {
 public:
  explicit DosPattern(std::string_view pattern);
  bool matches(std::string_view name) const;  // regardless of letter case

 private:
  using Fields = std::array<char, 11>;
  static Fields fieldsOf(std::string_view name, bool expandStar);
  Fields fields_;
};

}  // namespace quild::platform
