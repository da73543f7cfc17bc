#pragma once

#include <set>

namespace quild::platform {

// The open handles that are character devices (NUL, CON, a terminal). A read
// from one gives what it has so far instead of filling the buffer. Opens put
// handles here and the close takes them out, so the names and the open-file
// roles share one of these.
class DeviceHandles {
 public:
  void add(int handle) { handles_.insert(handle); }
  void remove(int handle) { handles_.erase(handle); }
  bool contains(int handle) const { return handles_.count(handle) != 0; }

 private:
  std::set<int> handles_;
};

}  // namespace quild::platform
