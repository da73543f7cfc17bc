/*
 * Appends the tail of one descriptor to another in blocks of up to 64 KiB, until a read returns
 * nothing or an error ends it.
 */
#include "platform/ByteCopy.h"

#include <unistd.h>

#include <cerrno>
#include <cstddef>

#include "platform/ErrnoMap.h"

namespace quild::platform {

namespace {

// All of `bytes` written at the end of `into`.
DosError writeAll(int into, const char* bytes, std::size_t count) {
  for (std::size_t done = 0; done < count;) {
    // write may take fewer bytes than asked, so the rest follows from done on.
    const ssize_t put = ::write(into, bytes + done, count - done);
    if (put < 0 && errno == EINTR) continue;
    if (put < 0) return errnoToDos(errno);
    done += static_cast<std::size_t>(put);
  }
  return DosError::None;
}

}  // namespace

// Nothing here seeks in the target, so it must already stand at its end or be open for appending.
Appended appendFrom(int from, off_t at, int into) {
  Appended appended;
  char buffer[65536];
  for (;;) {
    const ssize_t got = ::pread(from, buffer, sizeof buffer, at);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return {errnoToDos(errno), appended.any};
    if (got == 0) return appended;
    appended.error = writeAll(into, buffer, static_cast<std::size_t>(got));
    if (appended.error != DosError::None) return appended;
    appended.any = true;
    at += got;
  }
}

}  // namespace quild::platform
