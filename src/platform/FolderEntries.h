#pragma once

#include <string>
#include <string_view>

namespace quild::platform {

// What a host path is, without following a link at its end.
enum class EntryKind { Missing, File, Folder, Link, Other };
EntryKind entryKind(const std::string& path);
// The same, following links: what a program or a folder name leads to.
EntryKind targetKind(const std::string& path);

// `name` inside host folder `folder`.
std::string joinedPath(const std::string& folder, std::string_view name);

}  // namespace quild::platform
