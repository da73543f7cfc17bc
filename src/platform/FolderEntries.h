#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quild::platform {

// What a host path is, without following a link at its end.
enum class EntryKind { Missing, File, Folder, Link, Other };
EntryKind entryKind(const std::string& path);
// The same, following links: what a program or a folder name leads to.
EntryKind targetKind(const std::string& path);

// The entry of host folder `folder` that `name` names regardless of letter
// case: the name spelled exactly so first, else the first such entry in byte
// order. Nothing when there is none.
std::optional<std::string> entryIgnoringCase(const std::string& folder, std::string_view name);

// `name` inside host folder `folder`.
std::string joinedPath(const std::string& folder, std::string_view name);

}  // namespace quild::platform
