/*
 * Gives a test its own folder, made under a unique name by the constructor and removed by the
 * destructor. The methods join relative names to that root and go through the free function
 * readFile() or the write() method. Both work in binary, so CR LF and zero bytes stay as the test
 * gave them.
 */
#include "support/TempTree.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace quild::test {

TempTree::TempTree() {
  std::string pattern = (std::filesystem::temp_directory_path() / "quild-test-XXXXXX").string();
  // mkdtemp() writes the chosen letters over the six X's in this very string, so the next line
  // reads the real name from it.
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  root_ = std::filesystem::canonical(pattern);
}

TempTree::~TempTree() {
  // The error_code overloads keep a failed clean-up from throwing out of the destructor.
  std::error_code ignored;
  // Read-only files and folders made by a test must not stop the clean-up.
  for (auto it = std::filesystem::recursive_directory_iterator(root_, ignored);
       it != std::filesystem::recursive_directory_iterator(); it.increment(ignored)) {
    // A folder gets its bits back before the iterator's next step descends into it.
    std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all, std::filesystem::perm_options::add,
                                 ignored);
  }
  std::filesystem::remove_all(root_, ignored);
}

void TempTree::write(std::string_view relative, std::string_view bytes) const {
  const auto target = path(relative);
  std::filesystem::create_directories(target.parent_path());
  std::ofstream out(target, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

void TempTree::writeProgram(std::string_view relative, std::string_view bytes) const {
  write(relative, bytes);
  // Replaces the mode outright, so the umask plays no part.
  std::filesystem::permissions(path(relative), std::filesystem::perms(0755));
}

std::string TempTree::read(std::string_view relative) const { return readFile(path(relative)); }

bool TempTree::exists(std::string_view relative) const { return std::filesystem::exists(path(relative)); }

void TempTree::mkdir(std::string_view relative) const { std::filesystem::create_directories(path(relative)); }

std::string readFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

}  // namespace quild::test
