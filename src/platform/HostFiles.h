#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quild::platform {

// What a host path names, as far as the interpreter cares.
enum class FileKind { Missing, File, Directory, Other };

FileKind kindOf(const std::string& path);

// A file without its owner's write bit, which the host layer treats as
// read-only even for root.
bool isReadOnly(const std::string& path);

// Both paths name one and the same existing file (links and letter case
// included).
bool sameFile(const std::string& first, const std::string& second);

// The entry of host folder `folder` that `name` names regardless of letter
// case, as a full path: an exact match first, else the first such entry in
// byte order.
std::optional<std::string> entryIgnoringCase(const std::string& folder, std::string_view name);

}  // namespace quild::platform
