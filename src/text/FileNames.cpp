/*
 * Builds a full upper-case path with drive, root and 8.3 parts from a file name. normaliseName
 * puts the current directory before a relative name, cuts the path at its separators and passes
 * each non-empty part through fittedPart. hasPattern expects that result and looks for wildcards,
 * which normalising lets through.
 */
#include "text/FileNames.h"

#include <string>
#include <vector>

namespace quild {

namespace {

// "*" and "?" are absent, so wildcards are left to hasPattern. A colon anywhere but after the
// drive letter is refused through this list.
constexpr std::string_view kForbidden = "\"+,:;<=>[]|";
constexpr std::size_t kLongestName = 129;

bool isSeparator(char c) { return c == '\\' || c == '/'; }

// One part of the name fitted to 8.3, or "Bad file name".
std::string fittedPart(std::string_view part) {
  // front() needs at least one character, which takePart sees to. "." and ".." are dealt with
  // there too.
  if (part.front() == '.') raise(Error::BadFileName);
  std::string fitted;
  std::size_t nameLength = 0;
  std::size_t extensionLength = 0;
  bool inExtension = false;
  for (const char c : part) {
    if (static_cast<unsigned char>(c) < 0x20 || kForbidden.find(c) != std::string_view::npos) {
      raise(Error::BadFileName);
    }
    if (c == '.') {
      if (inExtension) raise(Error::BadFileName);
      inExtension = true;
      fitted += c;
      continue;
    }
    // LONGFILENAME becomes LONGFILE.NAM, as characters past the third of an extension are dropped.
    // LONGFILENAME.TXT is refused, since its dot arrives when the extension is already open.
    if (!inExtension && nameLength == 8) {
      // The ninth character begins the extension.
      fitted += '.';
      inExtension = true;
    }
    if (inExtension) {
      if (extensionLength++ < 3) fitted += c;
    } else {
      ++nameLength;
      fitted += c;
    }
  }
  return fitted;
}

}  // namespace

Text normaliseName(const Text& name, platform::Host& host) {
  const std::string upper(upperCase(name).view());
  std::string_view rest = upper;
  char drive = host.currentDrive();
  if (rest.size() >= 2 && rest[1] == ':') {
    drive = rest[0];
    rest.remove_prefix(2);
  }
  std::string path;
  // With WORK as the current directory, A.TXT becomes \WORK\A.TXT. Either way path begins with a
  // separator, which path.front() below counts on.
  if (rest.empty() || !isSeparator(rest.front())) {
    const auto current = host.currentDirectory(drive);
    if (!current) raise(Error::DeviceUnavailable);
    path = current->empty() ? "\\" : "\\" + *current + "\\";
  }
  path += rest;

  // Parts with the separators as written; "." dropped, ".." with the part before.
  std::vector<std::string> parts;
  std::vector<char> separators;
  std::size_t start = 0;
  const auto takePart = [&](std::string_view part, char separator) {
    if (part == ".") return;
    if (part == "..") {
      if (parts.empty()) raise(Error::BadFileName);
      // A part and its separator leave together, because one index reads both vectors below:
      // \A\B\..\C gives \A\C.
      parts.pop_back();
      separators.pop_back();
      return;
    }
    parts.push_back(part.empty() ? std::string() : fittedPart(part));
    separators.push_back(separator);
  };
  // path begins with a separator: the root.
  const char rootSeparator = path.front();
  start = 1;
  // The pass at path.size() takes the last part, which no separator closes. Doubled separators
  // leave an empty part that is skipped.
  for (std::size_t i = 1; i <= path.size(); ++i) {
    if (i == path.size() || isSeparator(path[i])) {
      const std::string_view part(path.data() + start, i - start);
      const char separator = i == path.size() ? '\0' : path[i];
      if (!part.empty() || separator == '\0') takePart(part, separator);
      start = i + 1;
    }
  }
  std::string result{drive, ':', rootSeparator};
  for (std::size_t i = 0; i < parts.size(); ++i) {
    result += parts[i];
    if (separators[i] != '\0') result += separators[i];
  }
  if (result.size() > kLongestName) raise(Error::BadFileName);
  return Text(result);
}

bool hasPattern(const Text& normalisedName) {
  const std::string_view name = normalisedName.view();
  const auto last = name.find_last_of("\\/:");
  const std::string_view part = last == std::string_view::npos ? name : name.substr(last + 1);
  return part.find_first_of("*?") != std::string_view::npos;
}

}  // namespace quild
