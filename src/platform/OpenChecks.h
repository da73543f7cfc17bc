#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <string>

#include "platform/DeviceHandles.h"
#include "platform/HostTypes.h"
#include "platform/NameMapper.h"

namespace quild::platform {

// The checks every open of the host makes on the descriptor it got, shared by
// the roles that open files by name.

// A file without its owner's write bit, even for root.
bool readOnly(const struct stat& info);

// An open's refusal: with O_NOFOLLOW a link at the end of the name is ELOOP,
// and a link is not a file that may be opened.
DosError openRefusal(int error);

// What an open gave, checked by its descriptor: only an ordinary file (one
// its owner may write, `forWriting`), or a character device where `device`
// says a DOS device was named. Closed when refused.
OpenResult checkedOpen(int fd, bool device, const std::string& path, DeviceHandles& devices, bool forWriting = false);

OpenResult openDeviceForWriting(const std::string& path, DeviceHandles& devices);

// A file to write into, made when missing: only an ordinary file that its
// owner may write is taken. `flags` is the access the handle keeps.
OpenResult openForWriting(const HostName& target, int flags, mode_t mode, DeviceHandles& devices);

// An exclusive lock on `fd` taken at once; SharingViolation while another
// holds it. Being the descriptor's, it goes with the last close.
DosError lockAtOnce(int fd);

DosError closeHandle(int handle, DeviceHandles& devices);

}  // namespace quild::platform
