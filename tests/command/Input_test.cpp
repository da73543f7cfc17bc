#include <gtest/gtest.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "command/CommandRun.h"

namespace quild::test {
namespace {

// quild-command with no arguments in `folder`, a terminal as its standard
// input (its controlling terminal, with it in the foreground) that has
// `typed` waiting, and its standard output collected.
std::string runAtTerminal(const CommandTree& tree, std::string_view folder, const std::string& typed) {
  int terminal = -1;
  int input = -1;
  int output[2];
  if (::openpty(&terminal, &input, nullptr, nullptr, nullptr) != 0 || ::pipe(output) != 0) return "no terminal";
  if (::write(terminal, typed.data(), typed.size()) != static_cast<ssize_t>(typed.size())) return "not typed";
  std::string program = QUILD_COMMAND_BINARY;
  std::vector<std::string> environment = driveEnvironment(tree.root());
  std::vector<char*> envp;
  for (auto& entry : environment) envp.push_back(entry.data());
  envp.push_back(nullptr);
  const std::string where = tree.tree().path(folder).string();
  const pid_t child = ::fork();
  if (child == 0) {
    ::setsid();
    ::ioctl(input, TIOCSCTTY, 0);
    ::dup2(input, STDIN_FILENO);
    ::dup2(output[1], STDOUT_FILENO);
    ::close(terminal);
    ::close(output[0]);
    char* argv[] = {program.data(), nullptr};
    if (::chdir(where.c_str()) == 0) ::execve(argv[0], argv, envp.data());
    ::_exit(127);
  }
  ::close(input);
  ::close(output[1]);
  std::string collected;
  char buffer[4096];
  for (ssize_t got; (got = ::read(output[0], buffer, sizeof buffer)) > 0;) collected.append(buffer, got);
  ::close(output[0]);
  ::waitpid(child, nullptr, 0);
  ::close(terminal);
  return collected;
}

TEST(CommandInputTest, PromptsAtATerminalWhileEchoIsOn) {
  CommandTree tree;
  tree.mkdir("up");
  EXPECT_EQ(runAtTerminal(tree, "up", "ECHO hi\nECHO OFF\nECHO quiet\nEXIT\n"), "\r\nC:\\UP>hi\r\n\r\nC:\\UP>quiet\r\n");
}

// The inner quild-command reads its lines from a file that the outer one
// redirects to its standard input.
TEST(CommandInputTest, RunsLinesFromStandardInputUntilExit) {
  CommandTree tree;
  const std::string binaryFolder = std::filesystem::path(QUILD_COMMAND_BINARY).parent_path().string();
  const std::vector<std::string> path{"PATH=" + binaryFolder + ":/usr/bin:/bin"};
  tree.write("LINES.TXT", "ECHO one\r\n\r\n@echo two\nECHO %PATH%\nEXIT\nECHO never\n");
  tree.write("NOEXIT.TXT", "ECHO one\nECHO last");
  EXPECT_EQ(tree.run("QUILD-COMMAND < LINES.TXT", "", path).out, "one\r\ntwo\r\n%PATH%\r\n");
  EXPECT_EQ(tree.run("QUILD-COMMAND < NOEXIT.TXT", "", path).out, "one\r\nlast\r\n");
}

}  // namespace
}  // namespace quild::test
