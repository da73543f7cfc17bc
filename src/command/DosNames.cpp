/*
 * Joins and tests DOS names as text, without a look at the disk.
 */
#include "command/DosNames.h"

namespace quild::command {

std::string joinName(std::string_view folder, std::string_view name) {
  std::string joined(folder);
  // A colon takes no separator: "C:" and "A.TXT" give "C:A.TXT", which is relative to the drive's
  // current folder.
  if (!joined.empty() && !platform::isSeparator(joined.back()) && joined.back() != ':') joined += '\\';
  return joined.append(name);
}

bool hasExtension(std::string_view name) { return lastPart(name).find('.') != std::string_view::npos; }

}  // namespace quild::command
