#pragma once

#include <string_view>

namespace quild::platform {

// Temporary names that carry the number of the process that made them:
// `prefix`, the number, "-" and whatever follows ("PREFIX1234-0").

// The process that made the temporary name `name`; 0 when it is no such name.
long temporaryNameOwner(std::string_view name, std::string_view prefix);
// Removes the entries of the open folder `folder` so named (files, and
// folders left empty) whose process is gone: one that still runs may be at
// work on its own.
void removeStaleTemporaryNames(int folder, std::string_view prefix);

}  // namespace quild::platform
