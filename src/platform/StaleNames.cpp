/*
 * Clears out temporary entries left by ended processes: the scan reads an owner's number from each
 * name, asks the kernel about that process and removes the entry if it is gone.
 */
#include "platform/StaleNames.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <memory>

namespace quild::platform {

long temporaryNameOwner(std::string_view name, std::string_view prefix) {
  if (!name.starts_with(prefix)) return 0;
  name.remove_prefix(prefix.size());
  long pid = 0;
  const auto [end, error] = std::from_chars(name.data(), name.data() + name.size(), pid);
  // With prefix "PREFIX", "PREFIX1234-0" gives 1234, while "PREFIX1234" lacks the "-" and gives 0.
  const bool named = error == std::errc() && pid > 0 && end != name.data() + name.size() && *end == '-';
  return named ? pid : 0;
}

void removeStaleTemporaryNames(int folder, std::string_view prefix) {
  // Opened anew because closedir closes its descriptor; the caller's `folder` stays open.
  const int listing = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (listing < 0) return;
  std::unique_ptr<DIR, int (*)(DIR*)> dir(::fdopendir(listing), ::closedir);
  if (!dir) {
    ::close(listing);
    return;
  }
  while (const dirent* entry = ::readdir(dir.get())) {
    const long pid = temporaryNameOwner(entry->d_name, prefix);
    // Only ESRCH proves the process gone; EPERM means it runs under another user.
    if (pid <= 0 || ::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) continue;
    if (::unlinkat(folder, entry->d_name, 0) != 0 && errno == EISDIR) ::unlinkat(folder, entry->d_name, AT_REMOVEDIR);
  }
}

}  // namespace quild::platform
