#pragma once

#include <sys/types.h>

#include "platform/HostTypes.h"

namespace quild::platform {

// What an append of one file's bytes to another came to.
struct Appended {
  DosError error = DosError::None;
  bool any = false;  // some bytes were written, even if an error followed
};

// Appends to `into` what `from` holds from offset `at` to its end, read by
// offset so that `from`'s own position is left alone.
Appended appendFrom(int from, off_t at, int into);

}  // namespace quild::platform
