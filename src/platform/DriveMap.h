#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quild::platform {

// Which host folder each drive letter stands for. C: is the host's root unless
// QUILD_DRIVE_C says otherwise; every other letter exists only when its
// QUILD_DRIVE_<letter> variable names an absolute folder.
class DriveMap {
 public:
  // `canonical` converts a host folder into its canonical form (symbolic links
  // resolved), so that the current directory can be found inside it.
  template <typename Canonical>
  static DriveMap fromEnvironment(const std::vector<std::string>& environment, Canonical canonical) {
    DriveMap map;
    map.roots_[2] = "/";
    for (const auto& entry : environment) {
      const auto letter = driveVariableLetter(entry);
      if (!letter) continue;
      std::string folder = entry.substr(entry.find('=') + 1);
      if (folder.empty() || folder.front() != '/') continue;
      map.roots_[static_cast<std::size_t>(*letter - 'A')] = withoutTrailingSlash(canonical(folder));
      map.named_[static_cast<std::size_t>(*letter - 'A')] = true;
    }
    return map;
  }

  std::optional<std::string> root(char letter) const;
  // Whether a variable named the drive's folder.
  bool named(char letter) const;
  // The mapped drive whose folder holds `hostDirectory` most specifically.
  std::optional<char> driveHolding(std::string_view hostDirectory) const;
  // `hostDirectory` relative to the drive's folder, as "A\B"; empty at its root.
  std::string relativeOnDrive(char letter, std::string_view hostDirectory) const;

 private:
  static std::optional<char> driveVariableLetter(std::string_view entry);
  static std::string withoutTrailingSlash(std::string folder);
  std::array<std::optional<std::string>, 26> roots_;
  std::array<bool, 26> named_{};
};

}  // namespace quild::platform
