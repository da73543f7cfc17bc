#pragma once

#include <string>

#include "platform/Host.h"

namespace quild::platform {

enum class OutputMode { Replace, Append };

// This process's standard input and output pointed at other host files for as
// long as the object lives, so that what an internal command writes goes
// there and a program started meanwhile inherits them; the original handles
// come back when it ends. Each of the two is redirected at most once.
class StandardRedirection {
 public:
  StandardRedirection() = default;
  ~StandardRedirection();
  StandardRedirection(const StandardRedirection&) = delete;
  StandardRedirection& operator=(const StandardRedirection&) = delete;

  DosError redirectInput(const std::string& path);
  // A file without its owner's write bit is refused, as the host layer does.
  DosError redirectOutput(const std::string& path, OutputMode mode);

 private:
  struct Saved {
    bool active = false;
    int copy = -1;  // -1: the handle was closed before
  };
  static DosError install(int fd, int standard, Saved& saved);
  static void restore(int standard, Saved& saved);

  Saved input_;
  Saved output_;
};

}  // namespace quild::platform
