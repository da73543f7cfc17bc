#include "text/RedirectedOutput.h"

namespace quild {

void RedirectedOutput::put(unsigned char code, std::string& out) {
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
      // The counter only feeds the fit rule; it must not run past any bound.
      if (column_ < 32767) ++column_;
  }
}

void RedirectedOutput::putRaw(unsigned char code, std::string& out) {
  out += static_cast<char>(code);
  if (code == '\r' || code == '\n') {
    column_ = 1;
  } else if (column_ < 32767) {
    ++column_;
  }
}

}  // namespace quild
