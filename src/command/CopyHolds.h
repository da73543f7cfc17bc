#pragma once

#include <map>
#include <string>

#include "platform/DosNames.h"
#include "platform/HostTypes.h"

namespace quild::command {

// Why the source of a COPY stays where it is: its copy failed, so it may be
// the only one there is; or a command between its copy and its DEL failed,
// so it may never have been announced.
struct CopyHold {
  enum class Cause { Copy, Command };
  Cause cause;
  std::string why;  // what the kept line says after "kept: "
};

// The sources held while this interpreter runs, by the host file they are,
// whatever name leads to it. A batch file deletes each upload right after
// copying and announcing it, whatever those did; a DEL leaves a file that is
// held here in place. A file keeps the first reason it was held for.
class CopyHolds {
 public:
  void hold(platform::FileId file, CopyHold why) { holds_.try_emplace(file, std::move(why)); }
  // A source the host could not tell about is held by its name, as written
  // in upper case.
  void hold(const std::string& name, CopyHold why) { named_.try_emplace(platform::dosUpperCase(name), std::move(why)); }
  // A later copy of the same file that succeeded: the copy arrived after
  // all. A failed command is not undone by it.
  void lift(platform::FileId file) { liftCopy(holds_, file); }
  void lift(const std::string& name) { liftCopy(named_, platform::dosUpperCase(name)); }
  const CopyHold* find(platform::FileId file) const {
    const auto found = holds_.find(file);
    return found == holds_.end() ? nullptr : &found->second;
  }
  const CopyHold* find(const std::string& name) const {
    const auto found = named_.find(platform::dosUpperCase(name));
    return found == named_.end() ? nullptr : &found->second;
  }

 private:
  template <typename Key>
  static void liftCopy(std::map<Key, CopyHold>& holds, const Key& key) {
    const auto found = holds.find(key);
    if (found != holds.end() && found->second.cause == CopyHold::Cause::Copy) holds.erase(found);
  }

  std::map<platform::FileId, CopyHold> holds_;
  std::map<std::string, CopyHold> named_;
};

}  // namespace quild::command
