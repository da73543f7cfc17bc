/*
 * Makes sure a group and two users exist on the host, adding with groupadd and useradd only what
 * the system's databases lack. The work is done as root and under a file lock, so that two test
 * processes cannot both find a name missing and both try to add it.
 */
#include "support/BoardUsers.h"

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/file.h>
#include <unistd.h>

#include "support/ProgramRun.h"

namespace quild::test {

namespace {

bool run(const std::vector<std::string>& words, std::string& why) {
  const ProgramOutput made =
      runProgram(words.front(), {words.begin() + 1, words.end()}, "/", {"PATH=/usr/sbin:/usr/bin"});
  // `why` is written only on failure, so a caller must not read it after success.
  if (made.exitCode == 0) return true;
  why = words.front() + " failed: " + made.err;
  return false;
}

}  // namespace

bool BoardUsers::ready(std::string& why) {
  if (::geteuid() != 0) {
    why = "only root can make the users quild-bbs and quild-binkd of the group quild-ftn";
    return false;
  }
  // Tests that run at the same time make them once.
  const int lock = ::open("/tmp/quild-board-users.lock", O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (lock < 0 || ::flock(lock, LOCK_EX) != 0) {
    why = "cannot lock /tmp/quild-board-users.lock";
    return false;
  }
  // The group comes first because both useradd calls name it. Each step runs only if the one
  // before succeeded, so `why` keeps the first failure.
  const char* none = "/usr/sbin/nologin";
  bool made = ::getgrnam(kGroup) || run({"/usr/sbin/groupadd", kGroup}, why);
  made = made && (::getpwnam(kBinkd) ||
                  run({"/usr/sbin/useradd", "-M", "-N", "-d", "/nonexistent", "-s", none, "-g", kGroup, kBinkd}, why));
  made = made && (::getpwnam(kBoard) ||
                  run({"/usr/sbin/useradd", "-M", "-N", "-d", "/nonexistent", "-s", none, "-G", kGroup, kBoard}, why));
  ::close(lock);
  return made;
}

}  // namespace quild::test
