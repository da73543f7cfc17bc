/*
 * Compares names as eleven blank-padded upper-case places. The constructor lays the pattern out
 * once, and matches lays each plain 8.3 candidate out beside it and compares place by place.
 */
#include "platform/DosPattern.h"

#include "platform/DosNames.h"

namespace quild::platform {

DosPattern::DosPattern(std::string_view pattern) : fields_(fieldsOf(pattern, true)) {}

DosPattern::Fields DosPattern::fieldsOf(std::string_view name, bool expandStar) {
  Fields fields;
  // Unfilled places stay blank, so the pattern "*" leaves the extension blank and matches only
  // names without one.
  fields.fill(' ');
  const auto dot = name.find('.');
  const std::string_view parts[2] = {name.substr(0, dot),
                                     dot == std::string_view::npos ? std::string_view() : name.substr(dot + 1)};
  const std::size_t starts[2] = {0, 8};
  const std::size_t widths[2] = {8, 3};
  for (int f = 0; f < 2; ++f) {
    for (std::size_t i = 0; i < widths[f] && i < parts[f].size(); ++i) {
      if (expandStar && parts[f][i] == '*') {
        for (std::size_t j = i; j < widths[f]; ++j) fields[starts[f] + j] = '?';
        break;
      }
      fields[starts[f] + i] = dosUpper(parts[f][i]);
    }
  }
  return fields;
}

bool DosPattern::matches(std::string_view name) const {
  if (!isPlainName(name)) return false;
  const Fields candidate = fieldsOf(name, false);
  for (std::size_t i = 0; i < fields_.size(); ++i) {
    if (fields_[i] != '?' && fields_[i] != candidate[i]) return false;
  }
  return true;
}

}  // namespace quild::platform
