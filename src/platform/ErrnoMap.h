#pragma once

#include "platform/HostTypes.h"

namespace quild::platform {

// What MS-DOS would have reported for a host errno.
DosError errnoToDos(int error);

}  // namespace quild::platform
