#pragma once

#include <string>
#include <string_view>

#include "platform/Disk.h"

namespace quild {

// Why the host refused, as quild's lines on standard error say it:
// "access denied", "the disk is full", ...
std::string_view reasonText(platform::DosError error);

// The host path the DOS name `name` leads to, or would lead to where its file
// or folders are missing; empty on a drive that is not mapped.
std::string hostPathOf(platform::Disk& disk, std::string_view name);

// What a line about a name that leads to nothing says: the host path looked
// at ("/srv/bbs/UP/FILES.BBS does not exist", and that C: is the root folder
// when QUILD_DRIVE_C is not set), or the drive that is not mapped.
std::string notThereText(platform::Disk& disk, std::string_view name);

}  // namespace quild
