/*
 * Makes permission checks bite whoever runs the tests. The constructor notes whether the process
 * is root, and the other members but installPrograms() branch on that: root changes owners and
 * starts programs through setpriv, while another user just changes mode bits on its own files.
 */
#include "support/Unprivileged.h"

#include <unistd.h>

#include <stdexcept>

namespace quild::test {

namespace {

namespace fs = std::filesystem;

// Serves as user and group id alike, and run() repeats the number as text: change them together.
constexpr uid_t kNobody = 65534;

// lchown() changes a symbolic link itself, so a link's target outside the tree keeps its owner.
void giveTo(const fs::path& path, uid_t user) {
  if (::lchown(path.c_str(), user, user) != 0) throw std::runtime_error("chown failed: " + path.string());
}

}  // namespace

Unprivileged::Unprivileged(const fs::path& tree) : root_(::geteuid() == 0) {
  if (!root_) return;
  // The iterator does not yield the tree's own folder, so that is handed over first. What root
  // makes later stays root's until letWrite().
  giveTo(tree, kNobody);
  for (const auto& entry : fs::recursive_directory_iterator(tree)) giveTo(entry.path(), kNobody);
}

void Unprivileged::keepFromWriting(const fs::path& folder) const {
  if (root_) {
    // Root's folder with mode 0755: nobody can list and enter it but not write.
    giveTo(folder, 0);
    fs::permissions(folder, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                fs::perms::others_read | fs::perms::others_exec);
  } else {
    fs::permissions(folder, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
  }
}

void Unprivileged::letWrite(const fs::path& path) const {
  if (root_) giveTo(path, kNobody);
  // The owner bit helps only once the path belongs to that user, hence the change of owner for
  // root.
  fs::permissions(path, fs::perms::owner_write, fs::perm_options::add);
}

void Unprivileged::keepFromReading(const fs::path& file) const {
  if (root_) {
    giveTo(file, 0);
    fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write);
  } else {
    // Mode 0200: even the owner is refused a read.
    fs::permissions(file, fs::perms::owner_write);
  }
}

std::string Unprivileged::installPrograms(const fs::path& tree) {
  for (const char* program : {QUILD_BINARY, QUILD_COMMAND_BINARY, QUILD_HATCH_BINARY}) {
    const auto target = tree / "bin" / fs::path(program).filename();
    fs::create_directories(target.parent_path());
    fs::copy_file(program, target, fs::copy_options::overwrite_existing);
  }
  return (tree / "bin" / fs::path(QUILD_BINARY).filename()).string();
}

ProgramOutput Unprivileged::run(const std::string& program, const std::vector<std::string>& arguments,
                                const fs::path& folder, const std::vector<std::string>& environment) const {
  if (!root_) return runProgram(program, arguments, folder, environment);
  // The supplementary groups go too, since one of root's groups could still grant access.
  std::vector<std::string> words{"--reuid=65534", "--regid=65534", "--clear-groups", program};
  words.insert(words.end(), arguments.begin(), arguments.end());
  return runProgram("/usr/bin/setpriv", words, folder, environment);
}

}  // namespace quild::test
