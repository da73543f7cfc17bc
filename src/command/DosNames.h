#pragma once

#include <string>
#include <string_view>

#include "platform/DosNames.h"

namespace quild::command {

using platform::folderPart;
using platform::lastPart;

// `name` inside `folder`, with one separator between them.
std::string joinName(std::string_view folder, std::string_view name);
// The last part holds a full stop.
bool hasExtension(std::string_view name);

}  // namespace quild::command
