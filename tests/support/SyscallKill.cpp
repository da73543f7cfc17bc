#include "support/SyscallKill.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/ptrace.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>

namespace quild::test {

namespace {

constexpr int kNotTraced = 125;

// The child's side: traced from its start, stopped until its tracer is
// ready, then the program.
[[noreturn]] void startTraced(const std::string& program, std::vector<char*>& argv, std::vector<char*>& envp,
                              const std::filesystem::path& folder) {
  const int nothing = ::open("/dev/null", O_RDWR);
  ::dup2(nothing, STDIN_FILENO);
  ::dup2(nothing, STDOUT_FILENO);
  ::dup2(nothing, STDERR_FILENO);
  if (::chdir(folder.c_str()) != 0) ::_exit(126);
  if (::ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0) ::_exit(kNotTraced);
  ::raise(SIGSTOP);
  ::execve(program.c_str(), argv.data(), envp.data());
  ::_exit(127);
}

bool enteringCall(pid_t child) {
  __ptrace_syscall_info info{};
  const long got = ::ptrace(PTRACE_GET_SYSCALL_INFO, child, sizeof info, &info);
  return got > 0 && info.op == PTRACE_SYSCALL_INFO_ENTRY;
}

}  // namespace

KilledRun runKilledAtCall(const std::string& program, const std::vector<std::string>& arguments,
                          const std::filesystem::path& folder, const std::vector<std::string>& environment, int call) {
  std::vector<std::string> words{program};
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<std::string> entries = environment;
  // A sanitizer build's leak check cannot run in a traced process, and fails
  // it: the untraced runs of the tests look for leaks.
  entries.emplace_back("ASAN_OPTIONS=detect_leaks=0");
  std::vector<char*> argv;
  std::vector<char*> envp;
  for (auto& word : words) argv.push_back(word.data());
  for (auto& entry : entries) envp.push_back(entry.data());
  argv.push_back(nullptr);
  envp.push_back(nullptr);
  const pid_t child = ::fork();
  if (child < 0) throw std::runtime_error("fork failed");
  if (child == 0) startTraced(program, argv, envp, folder);
  int status = 0;
  KilledRun run;
  if (::waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == kNotTraced) {
    run.traced = false;
    return run;
  }
  if (!WIFSTOPPED(status)) throw std::runtime_error("no traced child");
  if (::ptrace(PTRACE_SETOPTIONS, child, nullptr, PTRACE_O_TRACESYSGOOD | PTRACE_O_EXITKILL | PTRACE_O_TRACEEXEC) != 0) {
    // Traced, but not to be stopped at its calls: as good as not traced.
    ::kill(child, SIGKILL);
    ::waitpid(child, &status, 0);
    run.traced = false;
    return run;
  }
  int pass = 0;  // a signal for the child to have, on its way
  for (;;) {
    ::ptrace(PTRACE_SYSCALL, child, nullptr, pass);
    pass = 0;
    if (::waitpid(child, &status, 0) != child) throw std::runtime_error("lost the traced child");
    if (WIFEXITED(status)) {
      run.exitCode = WEXITSTATUS(status);
      return run;
    }
    if (WIFSIGNALED(status)) return run;
    const int stop = WSTOPSIG(status);
    if (stop == (SIGTRAP | 0x80)) {
      if (!enteringCall(child)) continue;
      if (++run.calls == call) {
        ::kill(child, SIGKILL);
        ::waitpid(child, &status, 0);
        run.killed = true;
        return run;
      }
    } else if (stop != SIGTRAP && stop != SIGSTOP) {
      pass = stop;
    }
  }
}

}  // namespace quild::test
