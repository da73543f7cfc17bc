#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace quild::test {

// A temporary folder for one test, removed with everything in it afterwards.
class TempTree {
 public:
  TempTree();
  ~TempTree();
  TempTree(const TempTree&) = delete;
  TempTree& operator=(const TempTree&) = delete;

  const std::filesystem::path& root() const { return root_; }
  std::filesystem::path path(std::string_view relative) const { return root_ / relative; }
  // Writes `bytes` exactly into the file at `relative`, making its folders.
  void write(std::string_view relative, std::string_view bytes) const;
  // The same for a program (a script), which everyone may run (mode 0755).
  void writeProgram(std::string_view relative, std::string_view bytes) const;
  std::string read(std::string_view relative) const;
  bool exists(std::string_view relative) const;
  void mkdir(std::string_view relative) const;

 private:
  std::filesystem::path root_;
};

// Reads a whole file; empty when it cannot be read.
std::string readFile(const std::filesystem::path& path);

}  // namespace quild::test
