#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "support/ProgramRun.h"

namespace quild::test {

// Runs a built program as a user whom file permissions stop: as root (in CI)
// it hands `tree` to the user nobody and runs the program as nobody, since
// root passes every permission check; as anybody else it runs the program as
// that user. `deny` is then made a folder that user may not write into.
class Unprivileged {
 public:
  Unprivileged(const std::filesystem::path& tree, const std::filesystem::path& deny);

  ProgramOutput run(const std::string& program, const std::vector<std::string>& arguments,
                    const std::filesystem::path& folder, const std::vector<std::string>& environment) const;

 private:
  bool root_;
};

}  // namespace quild::test
