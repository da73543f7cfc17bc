/*
 * Checks, splits and fits DOS names by their bytes alone, without looking at the disk. isPlainName
 * accepts only a finished 8.3 name, while fittedPart cuts a longer part down to that shape and
 * lets wildcards and blanks through. fittedPart does not refuse separators either, so it expects a
 * single part already split off.
 */
#include "platform/DosNames.h"

#include <array>

namespace quild::platform {

namespace {

constexpr std::string_view kReserved = "\"+,:;<=>[]|";

// The bytes a plain name may not hold beyond the reserved ones.
constexpr std::array<bool, 256> kNotPlain = [] {
  std::array<bool, 256> table{};
  for (int code = 0; code <= 0x20; ++code) table[static_cast<std::size_t>(code)] = true;
  for (const char c : std::string_view("\"+,:;<=>[]|*?./\\")) table[static_cast<unsigned char>(c)] = true;
  return table;
}();

bool plainPart(std::string_view part, std::size_t longest) {
  if (part.empty() || part.size() > longest) return false;
  for (const char c : part) {
    // The cast keeps bytes above 0x7F from becoming negative indexes where char is signed.
    if (kNotPlain[static_cast<unsigned char>(c)]) return false;
  }
  return true;
}

}  // namespace

std::string dosUpperCase(std::string_view text) {
  std::string upper(text);
  for (char& c : upper) c = dosUpper(c);
  return upper;
}

bool sameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (dosUpper(a[i]) != dosUpper(b[i])) return false;
  }
  return true;
}

std::string_view folderPart(std::string_view name) {
  // The separator stays with the folder: "C:GAME.ZIP" splits into "C:" and "GAME.ZIP".
  const auto split = name.find_last_of("\\/:");
  return split == std::string_view::npos ? std::string_view() : name.substr(0, split + 1);
}

std::string_view lastPart(std::string_view name) { return name.substr(folderPart(name).size()); }

bool hasWildcards(std::string_view name) { return name.find_first_of("*?") != std::string_view::npos; }

bool isReservedCode(char c) {
  return static_cast<unsigned char>(c) < 0x20 || kReserved.find(c) != std::string_view::npos;
}

bool isPlainName(std::string_view name) {
  // Cutting at the first full stop leaves a second one in the extension, where kNotPlain refuses
  // it; "NAME." fails on its empty extension.
  const auto dot = name.find('.');
  if (dot == std::string_view::npos) return plainPart(name, 8);
  return plainPart(name.substr(0, dot), 8) && plainPart(name.substr(dot + 1), 3);
}

std::optional<std::string> fittedPart(std::string_view part) {
  if (part.empty() || part.front() == '.') return std::nullopt;
  std::string fitted;
  std::size_t nameLength = 0;
  std::size_t extensionLength = 0;
  bool inExtension = false;
  for (const char c : part) {
    if (isReservedCode(c)) return std::nullopt;
    if (c == '.') {
      if (inExtension) return std::nullopt;
      inExtension = true;
      fitted += c;
      continue;
    }
    // The ninth character opens the extension by itself: "LONGFILENAME" gives "LONGFILE.NAM".
    if (!inExtension && nameLength == 8) {
      fitted += '.';
      inExtension = true;
    }
    if (inExtension) {
      // Characters past the third are dropped but still checked for reserved bytes.
      if (extensionLength++ < 3) fitted += c;
    } else {
      ++nameLength;
      fitted += c;
    }
  }
  return fitted;
}

bool isDeviceName(std::string_view part) {
  // Without a full stop find gives npos and substr takes the whole part, so "nul" and "NUL.TXT"
  // both match.
  const std::string_view base = part.substr(0, part.find('.'));
  return sameIgnoringCase(base, "NUL") || sameIgnoringCase(base, "CON");
}

}  // namespace quild::platform
