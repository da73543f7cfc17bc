/*
 * Cuts a batch file's bytes into owned lines in one pass, consuming the view from the front.
 */
#include "command/BatchFile.h"

namespace quild::command {

namespace {

constexpr char kEndOfFile = '\x1a';

}  // namespace

std::vector<std::string> batchLines(std::string_view bytes) {
  // Without an end mark find gives npos, and substr then keeps all the bytes.
  bytes = bytes.substr(0, bytes.find(kEndOfFile));
  std::vector<std::string> lines;
  while (!bytes.empty()) {
    const auto end = bytes.find('\n');
    std::string_view line = bytes.substr(0, end);
    bytes.remove_prefix(end == std::string_view::npos ? bytes.size() : end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.emplace_back(line);
  }
  return lines;
}

}  // namespace quild::command
