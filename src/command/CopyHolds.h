#pragma once

#include <map>
#include <string>

#include "platform/DosNames.h"
#include "platform/HostTypes.h"

namespace quild::command {

// Why a file stays where it is: a copy of it failed, so it may be the only
// one there is.
struct CopyHold {
  std::string target;  // the copy's target, as the COPY named it
  std::string reason;  // what COPY said
};

// The files whose copy failed while this interpreter runs, by the host file
// they are, whatever name leads to it. A batch file deletes each upload right
// after copying it, whatever the copy did; a DEL leaves a file that is held
// here in place.
class CopyHolds {
 public:
  void hold(platform::FileId file, CopyHold why) { holds_[file] = std::move(why); }
  // A source the host could not tell about is held by its name, as written
  // in upper case.
  void hold(const std::string& name, CopyHold why) { named_[platform::dosUpperCase(name)] = std::move(why); }
  // A later copy of the same file that succeeded.
  void lift(platform::FileId file) { holds_.erase(file); }
  void lift(const std::string& name) { named_.erase(platform::dosUpperCase(name)); }
  const CopyHold* find(platform::FileId file) const {
    const auto found = holds_.find(file);
    return found == holds_.end() ? nullptr : &found->second;
  }
  const CopyHold* find(const std::string& name) const {
    const auto found = named_.find(platform::dosUpperCase(name));
    return found == named_.end() ? nullptr : &found->second;
  }

 private:
  std::map<platform::FileId, CopyHold> holds_;
  std::map<std::string, CopyHold> named_;
};

}  // namespace quild::command
