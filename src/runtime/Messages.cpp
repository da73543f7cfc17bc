/*
 * Finds an error number's text by a linear search through a table fixed at compile time; the views
 * handed out point at string literals, so they stay valid for the whole run.
 */
#include "runtime/Messages.h"

#include <array>
#include <utility>

namespace quild {

std::string_view messageFor(std::uint8_t number) {
  // The 24 must match the rows: one row too many does not compile, one too few leaves a pair of 0
  // and an empty text, which number 0 would then find.
  static constexpr std::array<std::pair<std::uint8_t, std::string_view>, 24> kMessages{{
      {5, "Illegal function call"},   {6, "Overflow"},
      {7, "Out of memory"},           {9, "Subscript out of range"},
      {13, "Type mismatch"},          {14, "Out of string space"},
      {24, "Device timeout"},         {25, "Device fault"},
      {27, "Out of paper"},           {52, "Bad file name or number"},
      {53, "File not found"},         {54, "Bad file mode"},
      {55, "File already open"},      {57, "Device I/O error"},
      {61, "Disk full"},              {62, "Input past end of file"},
      {64, "Bad file name"},          {67, "Too many files"},
      {68, "Device unavailable"},     {70, "Permission denied"},
      {71, "Disk not ready"},         {72, "Disk-media error"},
      {75, "Path/File access error"}, {76, "Path not found"},
  }};
  for (const auto& [code, message] : kMessages) {
    if (code == number) return message;
  }
  // Reached by a number with no row, such as 8.
  return "Unprintable error";
}

}  // namespace quild
