#include "platform/Spawn.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>

#include "platform/ErrnoMap.h"
#include "platform/SignalGuard.h"

namespace quild::platform {

namespace {

// While a started program runs, the signals that ask us to stop are held: a
// break typed at the terminal reaches the program itself, which decides, and
// we wait for it and then look at what was kept. A hold of the program's own
// stays as it is.
class HeldForTheWait {
 public:
  HeldForTheWait() {
    if (!held_) SignalGuard::instance().hold(Held::StopSignals);
  }
  ~HeldForTheWait() {
    if (!held_) SignalGuard::instance().release();
  }
  HeldForTheWait(const HeldForTheWait&) = delete;
  HeldForTheWait& operator=(const HeldForTheWait&) = delete;

 private:
  const bool held_ = SignalGuard::instance().holding().has_value();
};

class FileActions {
 public:
  explicit FileActions(StandardHandles handles) {
    ::posix_spawn_file_actions_init(&actions_);
    if (handles.input >= 0) ::posix_spawn_file_actions_adddup2(&actions_, handles.input, 0);
    if (handles.output >= 0) ::posix_spawn_file_actions_adddup2(&actions_, handles.output, 1);
  }
  ~FileActions() { ::posix_spawn_file_actions_destroy(&actions_); }
  FileActions(const FileActions&) = delete;
  FileActions& operator=(const FileActions&) = delete;
  const posix_spawn_file_actions_t* get() const { return &actions_; }

 private:
  posix_spawn_file_actions_t actions_;
};

}  // namespace

SpawnAttributes::SpawnAttributes() {
  ::posix_spawnattr_init(&attributes_);
  // Each signal named here is set to its default in the program with one
  // call; any other is first asked about, then set: so all are named.
  const sigset_t defaults = SignalGuard::instance().defaultsForChild();
  sigset_t none;
  ::sigemptyset(&none);
  ::posix_spawnattr_setsigdefault(&attributes_, &defaults);
  ::posix_spawnattr_setsigmask(&attributes_, &none);
  ::posix_spawnattr_setflags(&attributes_, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
}

SpawnAttributes::~SpawnAttributes() { ::posix_spawnattr_destroy(&attributes_); }

ProgramResult spawnAndWait(const std::string& path, std::vector<std::string> arguments,
                           const std::vector<std::string>& environment, StandardHandles handles,
                           const SpawnAttributes& attributes) {
  std::vector<char*> argv;
  for (auto& word : arguments) argv.push_back(word.data());
  argv.push_back(nullptr);
  // posix_spawn only reads the entries, so they are handed over, not copied.
  std::vector<char*> envp;
  envp.reserve(environment.size() + 1);
  for (const auto& entry : environment) envp.push_back(const_cast<char*>(entry.c_str()));
  envp.push_back(nullptr);

  const HeldForTheWait held;
  const FileActions actions(handles);
  pid_t child = 0;
  const int failed = ::posix_spawn(&child, path.c_str(), actions.get(), attributes.get(), argv.data(), envp.data());
  if (failed != 0) return {failed == ENOMEM || failed == EAGAIN ? DosError::NoMemory : errnoToDos(failed)};
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  if (WIFSIGNALED(status)) return {DosError::None, 0, WTERMSIG(status)};
  return {DosError::None, WIFEXITED(status) ? WEXITSTATUS(status) : 0, 0};
}

}  // namespace quild::platform
