#include "hatch/CommandLine.h"

#include "platform/DosNames.h"

namespace quild::hatch {

namespace {

UsageError unknown(std::string_view word) { return {"unknown argument \"" + std::string(word) + "\""}; }

// The description: what follows /d in its own word, then the later words,
// joined with single blanks.
std::string joinDescription(std::string_view first, std::span<const std::string> rest) {
  std::string text(first);
  for (const auto& word : rest) {
    if (word.empty()) continue;
    if (!text.empty()) text += ' ';
    text += word;
  }
  return text;
}

}  // namespace

CommandLine parseCommandLine(std::span<const std::string> arguments) {
  HatchRequest request;
  bool optionsEnded = false;
  for (std::size_t at = 0; at < arguments.size(); ++at) {
    const std::string_view word = arguments[at];
    if (!optionsEnded && word.starts_with("--")) {
      if (word == "--help") return HelpRequest{};
      if (word == "--version") return VersionRequest{};
      if (word != "--") return UsageError{"unknown option \"" + std::string(word) + "\""};
      optionsEnded = true;
      continue;
    }
    if (word.size() < 2 || word.front() != '/') return unknown(word);
    const std::string_view value = word.substr(2);
    switch (platform::dosUpper(word[1])) {
      case 'D':
        request.description = joinDescription(value, arguments.subspan(at + 1));
        at = arguments.size();
        break;
      case 'C':
        if (request.config) return UsageError{"/c is given twice"};
        if (value.empty()) return UsageError{"/c without a configuration name (/cCONFIG)"};
        request.config = std::string(value);
        break;
      case 'A':
        if (!request.area.empty()) return UsageError{"/a is given twice"};
        if (value.empty()) return UsageError{"/a without an area tag (/aAREA)"};
        request.area = std::string(value);
        break;
      case 'F':
        if (!request.file.empty()) return UsageError{"/f is given twice"};
        if (value.empty()) return UsageError{"/f without a file name (/fFILE)"};
        request.file = std::string(value);
        break;
      default:
        return unknown(word);
    }
  }
  if (request.area.empty()) return UsageError{"no area: /aAREA is missing"};
  if (request.file.empty()) return UsageError{"no file: /fFILE is missing"};
  return request;
}

std::string configurationName(const std::optional<std::string>& fromCommandLine,
                              const std::optional<std::string>& fromEnvironment) {
  if (fromCommandLine) return *fromCommandLine;
  if (fromEnvironment && !fromEnvironment->empty()) return *fromEnvironment;
  return "/etc/quild/hatch.cfg";
}

}  // namespace quild::hatch
