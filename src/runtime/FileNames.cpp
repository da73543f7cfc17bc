#include "runtime/FileNames.h"
#include "platform/DosNames.h"

#include <string>
#include <vector>

namespace quild {

namespace {

constexpr std::size_t kLongestName = 129;

using platform::isSeparator;

// One part of the name fitted to 8.3, or "Bad file name".
std::string fittedPart(std::string_view part) {
  auto fitted = platform::fittedPart(part);
  if (!fitted) raise(Error::BadFileName);
  return std::move(*fitted);
}

// The parts of a name below the root, each with the separator written after
// it ('\0' for the last); "." dropped, ".." dropped with the part before.
class Parts {
 public:
  void take(std::string_view path, bool fit) {
    std::size_t start = 0;
    for (std::size_t i = 0; i <= path.size(); ++i) {
      if (i < path.size() && !isSeparator(path[i])) continue;
      const std::string_view part = path.substr(start, i - start);
      const char separator = i == path.size() ? '\0' : path[i];
      if (!part.empty() || (separator == '\0' && fit)) add(part, separator, fit);
      start = i + 1;
    }
  }

  std::string joined() const {
    std::string result;
    for (const auto& [part, separator] : parts_) {
      result += part;
      if (separator != '\0') result += separator;
    }
    return result;
  }

 private:
  void add(std::string_view part, char separator, bool fit) {
    if (part == ".") return;
    if (part == "..") {
      if (parts_.empty()) raise(Error::BadFileName);
      parts_.pop_back();
      return;
    }
    parts_.emplace_back(part.empty() || !fit ? std::string(part) : fittedPart(part), separator);
  }

  std::vector<std::pair<std::string, char>> parts_;
};

}  // namespace

Text normaliseName(const Text& name, platform::Disk& disk) {
  const std::string upper(upperCase(name).view());
  std::string_view rest = upper;
  char drive = disk.currentDrive();
  if (rest.size() >= 2 && rest[1] == ':') {
    drive = rest[0];
    rest.remove_prefix(2);
  }
  Parts parts;
  char root = '\\';
  if (rest.empty() || !isSeparator(rest.front())) {
    // The system's own current directory is valid to it as it stands.
    const auto current = disk.currentDirectory(drive);
    if (!current) raise(Error::DeviceUnavailable);
    if (!current->empty()) parts.take(*current + "\\", false);
  } else {
    root = rest.front();
    rest.remove_prefix(1);
  }
  parts.take(rest, true);
  const std::string result = std::string{drive, ':', root} + parts.joined();
  if (result.size() > kLongestName) raise(Error::BadFileName);
  return Text(result);
}

bool hasPattern(const Text& normalisedName) { return platform::hasWildcards(platform::lastPart(normalisedName.view())); }

}  // namespace quild
