#pragma once

#include <spawn.h>

#include <string>
#include <vector>

#include "platform/Programs.h"

namespace quild::platform {

// How a started program begins: every signal at its default, but for those
// this program was started with ignored, which stay ignored; no signal
// blocked. What was ignored at start does not change while the program
// runs, so this is made once, at the first start, and handed to every one.
class SpawnAttributes {
 public:
  SpawnAttributes();
  ~SpawnAttributes();
  SpawnAttributes(const SpawnAttributes&) = delete;
  SpawnAttributes& operator=(const SpawnAttributes&) = delete;
  const posix_spawnattr_t* get() const { return &attributes_; }

 private:
  posix_spawnattr_t attributes_;
};

// Starts the host program at `path` with `arguments` (its own name first) and
// `environment`, our current directory and standard handles (standard input
// and output replaced by `handles` where given), and waits for it. While it
// runs, a break typed at the terminal is the program's business: SIGINT,
// SIGTERM and SIGHUP are held meanwhile (see Signals), and it starts as
// `attributes` say. NoMemory when the host lacks memory to start it.
ProgramResult spawnAndWait(const std::string& path, std::vector<std::string> arguments,
                           const std::vector<std::string>& environment, StandardHandles handles,
                           const SpawnAttributes& attributes);

}  // namespace quild::platform
