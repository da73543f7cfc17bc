#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quild::fileecho {

// Who holds a busy flag that quild-hatch made: its process, the host it runs
// on and when it started, so that a later run can tell a flag left by a
// process that is gone (killed, or the machine stopped) from one whose
// holder still works, even once another process has its number.
struct BusyNote {
  int processId = 0;
  std::string host;
  std::uint64_t started = 0;  // ProcessStart.h, processStartTime
};

// The flag's one line: "1234 quild-hatch bbs.example.org 81234567" and a
// line feed. The host is cut to 24 bytes, so that the line stays under 70.
std::string busyNoteText(const BusyNote& note);
// The note that `bytes` hold in that form, the host as cut; nothing for
// anything else, another program's flag included.
std::optional<BusyNote> parseBusyNote(std::string_view bytes);
// The host as a note keeps it.
std::string noteHost(std::string_view host);

}  // namespace quild::fileecho
