/*
 * Finds user and group names by number in the system's account databases. Both functions pass
 * their reentrant call to one template, which retries with a larger buffer, and both fall back to
 * the decimal number when no entry comes back.
 */
#include "platform/Accounts.h"

#include <grp.h>
#include <pwd.h>

#include <cerrno>
#include <vector>

namespace quild::platform {

namespace {

// Looks up one entry with the reentrant call `lookup`, the buffer grown
// until the entry fits.
template <typename Entry, typename Lookup>
const Entry* lookedUp(Lookup lookup, Entry& entry, std::vector<char>& buffer) {
  Entry* found = nullptr;
  // ERANGE means the entry did not fit. The buffer doubles from 4096 bytes to at most 1 MiB, after
  // which found is still null.
  while (lookup(&entry, buffer.data(), buffer.size(), &found) == ERANGE && buffer.size() < (1u << 20)) {
    buffer.resize(buffer.size() * 2);
  }
  return found;
}

}  // namespace

std::string userNameOf(std::uint32_t user) {
  std::vector<char> buffer(4096);
  struct passwd entry;
  const auto* found = lookedUp(
      [user](struct passwd* into, char* bytes, std::size_t size, struct passwd** result) {
        return ::getpwuid_r(static_cast<uid_t>(user), into, bytes, size, result);
      },
      entry, buffer);
  // pw_name points into buffer, so the name is copied out before buffer goes.
  return found ? std::string(found->pw_name) : std::to_string(user);
}

std::string groupNameOf(std::uint32_t group) {
  std::vector<char> buffer(4096);
  struct group entry;
  const auto* found = lookedUp(
      [group](struct group* into, char* bytes, std::size_t size, struct group** result) {
        return ::getgrgid_r(static_cast<gid_t>(group), into, bytes, size, result);
      },
      entry, buffer);
  return found ? std::string(found->gr_name) : std::to_string(group);
}

}  // namespace quild::platform
