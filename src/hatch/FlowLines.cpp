/*
 * Builds both lines as one string, which appendFlowLines then hands to a single write and sync.
 */
#include "hatch/FlowLines.h"

namespace quild::hatch {

std::string flowLines(std::optional<char> lastByte, std::string_view dataPath, std::string_view ticPath) {
  std::string text;
  if (lastByte && *lastByte != '\n') text += "\r\n";
  text += dataPath;
  text += "\r\n^";
  text += ticPath;
  text += "\r\n";
  return text;
}

}  // namespace quild::hatch
