#include "support/Unprivileged.h"

#include <unistd.h>

#include <stdexcept>

namespace quild::test {

namespace {

constexpr uid_t kNobody = 65534;

void giveTo(const std::filesystem::path& path, uid_t user) {
  if (::lchown(path.c_str(), user, user) != 0) throw std::runtime_error("chown failed: " + path.string());
}

}  // namespace

Unprivileged::Unprivileged(const std::filesystem::path& tree, const std::filesystem::path& deny)
    : root_(::geteuid() == 0) {
  namespace fs = std::filesystem;
  if (root_) {
    giveTo(tree, kNobody);
    for (const auto& entry : fs::recursive_directory_iterator(tree)) giveTo(entry.path(), kNobody);
    giveTo(deny, 0);
    fs::permissions(deny, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                              fs::perms::others_read | fs::perms::others_exec);
  } else {
    fs::permissions(deny, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
  }
}

ProgramOutput Unprivileged::run(const std::string& program, const std::vector<std::string>& arguments,
                                const std::filesystem::path& folder,
                                const std::vector<std::string>& environment) const {
  if (!root_) return runProgram(program, arguments, folder, environment);
  std::vector<std::string> words{"--reuid=65534", "--regid=65534", "--clear-groups", program};
  words.insert(words.end(), arguments.begin(), arguments.end());
  return runProgram("/usr/bin/setpriv", words, folder, environment);
}

}  // namespace quild::test
