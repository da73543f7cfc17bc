#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "fuzz/NoPrograms.h"
#include "platform/PosixHost.h"
#include "runtime/RunContext.h"
#include "support/FakeTerminal.h"
#include "support/TestKeyboard.h"

namespace quild::fuzz {

// A folder of its own under /tmp for each fuzzing process, made drive C:, so
// that every name a target opens lies inside it: the process stays outside
// every drive, so C: is the current drive and its root the current directory.
// Drive D: is its subfolder D; no other drive exists. Removed at exit. The
// real host's files, with a terminal of its own: standard output counts as
// redirected and is kept, and no key is ever typed, so a target runs
// unattended and never touches the terminal.
class ScratchDrive {
 public:
  static ScratchDrive& instance();

  platform::Disk& disk() { return real_->disk; }
  test::FakeTerminal& terminal() { return terminal_; }
  RunContext::Roles roles() {
    return {real_->disk, real_->handles, terminal_, keyboard_, programs_, real_->signals, real_->spooling, real_->clock};
  }
  // Host paths below the folder, written as "A/B".
  void write(std::string_view relative, std::string_view bytes) const;
  std::string read(std::string_view relative) const;
  void makeFolder(std::string_view relative) const;

  // While it lives, a folder below the root ("" for the root itself) is the
  // current directory; libFuzzer's own relative paths hold again afterwards.
  class Visit {
   public:
    Visit(const ScratchDrive& drive, std::string_view relative);
    ~Visit();
    Visit(const Visit&) = delete;
    Visit& operator=(const Visit&) = delete;

   private:
    const ScratchDrive& drive_;
  };

 private:
  ScratchDrive();
  std::string path(std::string_view relative) const;

  std::string home_;
  std::string root_;
  std::unique_ptr<platform::PosixHost> real_;
  test::FakeTerminal terminal_;
  test::TestKeyboard keyboard_;
  NoPrograms programs_;
};

}  // namespace quild::fuzz
