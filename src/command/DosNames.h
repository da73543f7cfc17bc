#pragma once

#include <string>
#include <string_view>

namespace quild::command {

// The pieces of a DOS name as written, such as "C:\DL\GAME.ZIP".

// Drive and folders up to and including the last "\", "/" or ":"; empty for a
// bare name.
std::string_view folderPart(std::string_view name);
// What follows the folder part.
std::string_view lastPart(std::string_view name);
// `name` inside `folder`, with one separator between them.
std::string joinName(std::string_view folder, std::string_view name);
// The last part holds a full stop.
bool hasExtension(std::string_view name);

}  // namespace quild::command
