/*
 * Writes the one-line note of a busy flag and reads it back, refusing what does not split into
 * exactly its four words. Both directions share the program word and rely on single blanks as
 * separators, so the host goes through noteHost first: a blank inside it would make a fifth word,
 * and the note could not be read again.
 */
#include "fileecho/BusyNote.h"

#include <charconv>
#include <vector>

namespace quild::fileecho {

namespace {

constexpr std::string_view kProgram = "quild-hatch";
constexpr std::size_t kLongestHost = 24;

template <typename Number>
std::optional<Number> number(std::string_view text) {
  Number value{};
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The number must fill the whole word: "12x" stops short of the end and gives nothing.
  if (error != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
  return value;
}

std::vector<std::string_view> words(std::string_view line) {
  std::vector<std::string_view> found;
  while (!line.empty()) {
    const auto end = line.find(' ');
    found.push_back(line.substr(0, end));
    line.remove_prefix(end == std::string_view::npos ? line.size() : end + 1);
  }
  return found;
}

}  // namespace

std::string noteHost(std::string_view host) {
  std::string kept(host.substr(0, kLongestHost));
  for (char& c : kept) {
    // Without the cast, bytes from 0x80 up would be negative where char is signed, and become '_'
    // too.
    if (static_cast<unsigned char>(c) <= ' ' || c == 0x7F) c = '_';
  }
  return kept.empty() ? "_" : kept;
}

std::string busyNoteText(const BusyNote& note) {
  return std::to_string(note.processId) + ' ' + std::string(kProgram) + ' ' + noteHost(note.host) + ' ' +
         std::to_string(note.started) + '\n';
}

std::optional<BusyNote> parseBusyNote(std::string_view bytes) {
  if (!bytes.ends_with('\n')) return std::nullopt;
  bytes.remove_suffix(1);
  const auto parts = words(bytes);
  if (parts.size() != 4 || parts[1] != kProgram || parts[2].empty()) return std::nullopt;
  const auto processId = number<int>(parts[0]);
  const auto started = number<std::uint64_t>(parts[3]);
  if (!processId || *processId <= 0 || !started) return std::nullopt;
  return BusyNote{*processId, std::string(parts[2]), *started};
}

}  // namespace quild::fileecho
