/*
 * Starts a program with its output on two pipes, drains both until they reach their end, and then
 * reaps it. Reading both at once matters: a program that fills one pipe while the other is being
 * waited on would block for good. pid_ doubles as the state, being positive while the program is
 * still to be reaped and -1 afterwards.
 */
#include "support/ProgramRun.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <stdexcept>

namespace quild::test {

RunningProgram::RunningProgram(const std::string& program, const std::vector<std::string>& arguments,
                               const std::filesystem::path& folder, const std::vector<std::string>& environment) {
  int outPipe[2];
  int errPipe[2];
  if (::pipe(outPipe) != 0 || ::pipe(errPipe) != 0) throw std::runtime_error("pipe failed");
  // The strings are complete before their data pointers are taken, since a growing vector would
  // move them. All of this is done before the fork, which leaves the child with plain system
  // calls.
  std::vector<std::string> words{program};
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (auto& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  std::vector<std::string> entries = environment;
  std::vector<char*> envp;
  for (auto& entry : entries) envp.push_back(entry.data());
  envp.push_back(nullptr);
  const std::string where = folder.string();

  pid_ = ::fork();
  if (pid_ == 0) {
    // A group of its own, so that a hang is ended with everything it started,
    // and a signal can reach the whole group as a terminal sends it.
    ::setpgid(0, 0);
    const int nothing = ::open("/dev/null", O_RDONLY);
    ::dup2(nothing, STDIN_FILENO);
    ::dup2(outPipe[1], STDOUT_FILENO);
    ::dup2(errPipe[1], STDERR_FILENO);
    ::close(outPipe[0]);
    ::close(errPipe[0]);
    // A folder that cannot be entered shows up as exit code 126, a program that cannot be started
    // as 127.
    if (::chdir(where.c_str()) != 0) ::_exit(126);
    ::execve(argv[0], argv.data(), envp.data());
    ::_exit(127);
  }
  ::setpgid(pid_, pid_);
  ::close(outPipe[1]);
  ::close(errPipe[1]);
  // With the parent's write ends closed above, end of file comes once the program and its children
  // have let go of theirs.
  out_ = outPipe[0];
  err_ = errPipe[0];
}

RunningProgram::~RunningProgram() {
  // A program nobody finished gets one second before it is killed, so it does not outlive the
  // test.
  if (pid_ > 0) finish(1);
}

ProgramOutput RunningProgram::finish(int seconds) {
  ProgramOutput result;
  pollfd ends[2] = {{out_, POLLIN, 0}, {err_, POLLIN, 0}};
  std::string* into[2] = {&result.out, &result.err};
  char buffer[65536];
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  for (int open = 2; open > 0;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    // The kill is sent once, to the whole group; the loop then goes on to collect what is left in
    // the pipes.
    if (left.count() <= 0 && !result.timedOut) {
      result.timedOut = true;
      ::kill(-pid_, SIGKILL);
    }
    if (::poll(ends, 2, result.timedOut ? 1000 : static_cast<int>(std::max<long>(left.count(), 1))) <= 0) continue;
    for (int i = 0; i < 2; ++i) {
      // A hang-up without data also sets revents, and the read then returns 0, which closes that
      // end. poll skips negative descriptors.
      if (ends[i].fd < 0 || ends[i].revents == 0) continue;
      const ssize_t got = ::read(ends[i].fd, buffer, sizeof buffer);
      if (got > 0) {
        into[i]->append(buffer, static_cast<std::size_t>(got));
        continue;
      }
      ::close(ends[i].fd);
      ends[i].fd = -1;
      --open;
    }
  }
  int status = 0;
  ::waitpid(pid_, &status, 0);
  // Keeps the destructor from finishing a second time.
  pid_ = -1;
  result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  result.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
  return result;
}

// The minus sign addresses the group. Call it before finish, as pid_ names no group afterwards.
void RunningProgram::signalGroup(int signal) const { ::kill(-pid_, signal); }

ProgramOutput runProgram(const std::string& program, const std::vector<std::string>& arguments,
                         const std::filesystem::path& folder, const std::vector<std::string>& environment,
                         int seconds) {
  return RunningProgram(program, arguments, folder, environment).finish(seconds);
}

std::vector<std::string> driveEnvironment(const std::filesystem::path& root, const std::vector<std::string>& extra) {
  std::vector<std::string> environment{"PATH=/usr/bin:/bin", "QUILD_DRIVE_C=" + root.string()};
  environment.insert(environment.end(), extra.begin(), extra.end());
  return environment;
}

}  // namespace quild::test
