/*
 * Makes a received value fit to quote inside a one-line reason.
 */
#include "fileecho/BadTic.h"

namespace quild::fileecho {

namespace {

constexpr std::size_t kLongestShown = 40;

}  // namespace

std::string quotedValue(std::string_view value) {
  std::string shown = "\"";
  for (const char c : value.substr(0, kLongestShown)) shown += c >= ' ' && c <= '~' ? c : '?';
  // A value of exactly 40 bytes is shown whole; 41 lose the last one.
  if (value.size() > kLongestShown) shown += "...";
  shown += '"';
  return shown;
}

}  // namespace quild::fileecho
