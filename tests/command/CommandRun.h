#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "support/ProgramRun.h"
#include "support/TempTree.h"

namespace quild::test {

// quild-command run in a temporary tree, with C: mapped onto the tree's root.
class CommandTree {
 public:
  const TempTree& tree() const { return tree_; }

  // `/C text`, run in `folder` (relative to the root). `environment` entries
  // replace the standard ones of the same name (PATH among them).
  ProgramOutput run(const std::string& text, std::string_view folder = "",
                    const std::vector<std::string>& environment = {}) const {
    return runProgram(QUILD_COMMAND_BINARY, {"/C", text}, tree_.path(folder), environmentWith(environment));
  }

  void write(std::string_view relative, std::string_view bytes) const { tree_.write(relative, bytes); }
  std::string read(std::string_view relative) const { return tree_.read(relative); }
  bool exists(std::string_view relative) const { return tree_.exists(relative); }
  void mkdir(std::string_view relative) const { tree_.mkdir(relative); }
  std::string root() const { return tree_.root().string(); }

  void setMode(std::string_view relative, std::filesystem::perms mode) const {
    std::filesystem::permissions(tree_.path(relative), mode);
  }
  // A host script, ready to run.
  void script(std::string_view relative, std::string_view body) const {
    write(relative, "#!/bin/sh\n" + std::string(body));
    setMode(relative, std::filesystem::perms::owner_all);
  }
  // A script that records its arguments, one per line, in ARGS.TXT at the root.
  void recorder(std::string_view relative) const { script(relative, "printf '%s\\n' \"$@\" > '" + root() + "/ARGS.TXT'\n"); }

  // Every file under the root with its bytes, to show what a command changed.
  std::map<std::string, std::string> files() const {
    std::map<std::string, std::string> found;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(tree_.root())) {
      if (entry.is_regular_file()) {
        found[std::filesystem::relative(entry.path(), tree_.root()).string()] = readFile(entry.path());
      }
    }
    return found;
  }

 private:
  std::vector<std::string> environmentWith(const std::vector<std::string>& replacements) const {
    std::vector<std::string> result;
    const auto nameOf = [](const std::string& entry) { return entry.substr(0, entry.find('=')); };
    for (const auto& entry : driveEnvironment(tree_.root())) {
      bool replaced = false;
      for (const auto& replacement : replacements) replaced = replaced || nameOf(replacement) == nameOf(entry);
      if (!replaced) result.push_back(entry);
    }
    result.insert(result.end(), replacements.begin(), replacements.end());
    return result;
  }

  TempTree tree_;
};

}  // namespace quild::test
