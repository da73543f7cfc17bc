#include "fileecho/FlowLines.h"

namespace quild::fileecho {

namespace {

// The directives a mailer reads at a line's start (FTS-5005): those written
// now and those it still takes from older programs.
constexpr std::string_view kDirectives = "^~#-!@";

}  // namespace

std::string flowLines(std::optional<char> lastByte, const std::vector<QueuedFiles>& files) {
  std::string text;
  if (lastByte && *lastByte != '\n') text += "\r\n";
  for (const auto& [dataPath, ticPath] : files) {
    text += '^' + dataPath + "\r\n^" + ticPath + "\r\n";
  }
  return text;
}

std::vector<FlowLine> flowFileLines(std::string_view bytes) {
  std::vector<FlowLine> lines;
  for (std::size_t at = 0; at < bytes.size();) {
    const auto feed = bytes.find('\n', at);
    const std::size_t end = feed == std::string_view::npos ? bytes.size() : feed + 1;
    std::string_view text = bytes.substr(at, (feed == std::string_view::npos ? bytes.size() : feed) - at);
    if (text.ends_with('\r')) text.remove_suffix(1);
    FlowLine line{at, end, 0, text};
    if (!text.empty() && kDirectives.find(text.front()) != std::string_view::npos) {
      line.directive = text.front();
      line.path = text.substr(1);
    }
    lines.push_back(line);
    at = end;
  }
  return lines;
}

}  // namespace quild::fileecho
