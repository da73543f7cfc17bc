#pragma once

#include <map>
#include <string>

namespace quild::command {

// Why a file stays where it is: a copy of it failed, so it may be the only
// one there is.
struct CopyHold {
  std::string target;  // the copy's target, as the COPY named it
  std::string reason;  // what COPY said
};

// The files whose copy failed while this interpreter runs, by the host file
// they are. A batch file deletes each upload right after copying it, whatever
// the copy did; a DEL leaves a file that is held here in place.
class CopyHolds {
 public:
  void hold(const std::string& hostPath, CopyHold why) { holds_[hostPath] = std::move(why); }
  // A later copy of the same file that succeeded.
  void lift(const std::string& hostPath) { holds_.erase(hostPath); }
  const CopyHold* find(const std::string& hostPath) const {
    const auto found = holds_.find(hostPath);
    return found == holds_.end() ? nullptr : &found->second;
  }

 private:
  std::map<std::string, CopyHold> holds_;
};

}  // namespace quild::command
