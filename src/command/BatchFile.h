#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quild::command {

// The lines of a batch file: each ends at LF or CR LF, and the first 1Ah ends
// the file. A last line without a line end counts.
std::vector<std::string> batchLines(std::string_view bytes);

}  // namespace quild::command
