/*
 * Appends console bytes to the caller's buffer while `column_`, counted from 1, follows where the
 * next one lands. Runs of plain bytes are copied whole, and the bytes that need care go one at a
 * time through the switch in the single-byte `put`.
 */
#include "runtime/RedirectedOutput.h"

#include <algorithm>

namespace quild {

namespace {

// The bytes that are not simply written and counted as one column.
bool special(char byte) {
  // Must name each byte that has its own case in `put`; one left out here would be copied as plain
  // text and counted as a column.
  const auto code = static_cast<unsigned char>(byte);
  return code == 0x00 || code == '\r' || code == '\n' || code == 0x0B || code == 0x0C || code == '\t';
}

}  // namespace

void RedirectedOutput::put(unsigned char code, ConsoleBytes& out) {
  switch (code) {
    case 0x00:
      return;
    case '\r':
    case '\n':
      out += "\r\n";
      column_ = 1;
      return;
    case 0x0B:
    case 0x0C:
      out += static_cast<char>(code);
      column_ = 1;
      return;
    case '\t':
      out += '\t';
      column_ = (column_ + 8) / 8 * 8 + 1;
      return;
    default:
      out += static_cast<char>(code);
      advance(1);
  }
}

void RedirectedOutput::put(std::string_view bytes, ConsoleBytes& out) {
  while (!bytes.empty()) {
    // "AB\nC" from column 1: "AB" goes out whole (column 3), the line feed becomes CR LF (column
    // 1), then "C" leaves column 2.
    const auto plain = static_cast<std::size_t>(std::find_if(bytes.begin(), bytes.end(), special) - bytes.begin());
    out.append(bytes.substr(0, plain));
    advance(plain);
    if (plain == bytes.size()) return;
    put(static_cast<unsigned char>(bytes[plain]), out);
    bytes.remove_prefix(plain + 1);
  }
}

// Unlike `put`, drops and expands nothing: a NUL is written and counts as a column, and a lone CR
// stays alone.
void RedirectedOutput::putRaw(unsigned char code, ConsoleBytes& out) {
  out += static_cast<char>(code);
  if (code == '\r' || code == '\n') {
    column_ = 1;
  } else {
    advance(1);
  }
}

}  // namespace quild
