#include "platform/DosPattern.h"

#include "platform/DosCase.h"

namespace quild::platform {

namespace {

constexpr std::string_view kForbidden = "\"*+,./:;<=>?[\\]| ";

bool plainPart(std::string_view part, std::size_t longest) {
  if (part.empty() || part.size() > longest) return false;
  for (const char c : part) {
    if (static_cast<unsigned char>(c) < 0x20 || kForbidden.find(c) != std::string_view::npos) return false;
  }
  return true;
}

}  // namespace

DosPattern::DosPattern(std::string_view pattern) : fields_(fieldsOf(pattern, true)) {}

DosPattern::Fields DosPattern::fieldsOf(std::string_view name, bool expandStar) {
  Fields fields;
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
  if (!isShortName(name)) return false;
  const Fields candidate = fieldsOf(name, false);
  for (std::size_t i = 0; i < fields_.size(); ++i) {
    if (fields_[i] != '?' && fields_[i] != candidate[i]) return false;
  }
  return true;
}

bool DosPattern::isShortName(std::string_view name) {
  const auto dot = name.find('.');
  if (dot == std::string_view::npos) return plainPart(name, 8);
  return plainPart(name.substr(0, dot), 8) && plainPart(name.substr(dot + 1), 3);
}

bool DosPattern::hasWildcards(std::string_view name) {
  return name.find_first_of("*?") != std::string_view::npos;
}

}  // namespace quild::platform
