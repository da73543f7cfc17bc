#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "support/ProgramRun.h"

namespace quild::test {

// Runs a built program as a user whom file permissions stop: as root (in CI)
// it hands `tree` to the user nobody and runs the program as nobody, since
// root passes every permission check; as anybody else it runs the program as
// that user.
class Unprivileged {
 public:
  explicit Unprivileged(const std::filesystem::path& tree);

  // A folder that user may not write into.
  void keepFromWriting(const std::filesystem::path& folder) const;
  // A file or folder (one kept from it, or made anew) that user's to write
  // again.
  void letWrite(const std::filesystem::path& path) const;
  // A file that user may not read.
  void keepFromReading(const std::filesystem::path& file) const;
  // The built programs copied into `tree`/bin, where that user can run them
  // wherever the build lies; the path of quild.
  static std::string installPrograms(const std::filesystem::path& tree);

  ProgramOutput run(const std::string& program, const std::vector<std::string>& arguments,
                    const std::filesystem::path& folder, const std::vector<std::string>& environment) const;

 private:
  bool root_;
};

}  // namespace quild::test
