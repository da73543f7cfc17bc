#include "command/DosNames.h"

namespace quild::command {

namespace {

constexpr std::string_view kSeparators = "\\/:";

}  // namespace

std::string_view folderPart(std::string_view name) {
  const auto split = name.find_last_of(kSeparators);
  return split == std::string_view::npos ? std::string_view() : name.substr(0, split + 1);
}

std::string_view lastPart(std::string_view name) { return name.substr(folderPart(name).size()); }

std::string joinName(std::string_view folder, std::string_view name) {
  std::string joined(folder);
  if (!joined.empty() && kSeparators.find(joined.back()) == std::string_view::npos) joined += '\\';
  return joined.append(name);
}

bool hasExtension(std::string_view name) { return lastPart(name).find('.') != std::string_view::npos; }

}  // namespace quild::command
