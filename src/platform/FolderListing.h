#pragma once

#include <dirent.h>
#include <unistd.h>

#include <cstddef>
#include <cstring>
#include <string_view>

namespace quild::platform {

// Calls `take` with the name of every entry of the open folder `folder` but
// "." and "..", read from its start through the descriptor itself, which
// stays open and may be read again; false when the folder could not be read
// to its end, since a listing cut short must not stand for the whole folder.
template <typename Take>
bool listEntries(int folder, Take take) {
  if (::lseek(folder, 0, SEEK_SET) != 0) return false;
  alignas(dirent64) char buffer[32768];
  for (;;) {
    const ssize_t got = ::getdents64(folder, buffer, sizeof buffer);
    if (got < 0) return false;
    if (got == 0) return true;
    for (ssize_t at = 0; at < got;) {
      unsigned short length;
      std::memcpy(&length, buffer + at + offsetof(dirent64, d_reclen), sizeof length);
      const char* name = buffer + at + offsetof(dirent64, d_name);
      const std::string_view entry(name, ::strnlen(name, length - offsetof(dirent64, d_name)));
      if (entry != "." && entry != "..") take(entry);
      at += length;
    }
  }
}

}  // namespace quild::platform
