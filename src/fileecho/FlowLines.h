#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quild::fileecho {

// A file queued for a link: its data file, then its TIC, each a private
// copy in the spool or the TIC folder that the mailer deletes once sent.
struct QueuedFiles {
  std::string dataPath;  // absolute host paths
  std::string ticPath;
};

// What is appended to a link's reference (flow) file for `files`: for each,
// "^" and the data file's path, then "^" and the TIC's, each line ended by CR
// LF. `lastByte` is the flow file's last byte, nothing when it is empty: a
// line the file leaves unended is ended first, so that the lines stay lines
// of their own.
std::string flowLines(std::optional<char> lastByte, const std::vector<QueuedFiles>& files);

// One line of a flow file: where it is in the file's bytes, its line end
// included, and the path it lists after its directive ("^", "~", "#" and
// the others a mailer reads; none for a plain path).
struct FlowLine {
  std::size_t begin = 0;
  std::size_t end = 0;  // past its line end
  char directive = 0;   // 0 for none
  std::string_view path;
};

// The lines of the flow file whose bytes are `bytes`, ended by LF, CR LF or
// the end of the file.
std::vector<FlowLine> flowFileLines(std::string_view bytes);

}  // namespace quild::fileecho
