/*
 * Turns the program's arguments into one request or one usage error. The long options are read by
 * the shared reader, which hands the other words to Switches::read; that fills the request and
 * answers whether reading goes on. parseCommandLine then settles the outcome in a fixed order:
 * help, version or an unknown option, a fault in a switch, --flush or --check, and last the area
 * and the file that a hatch needs.
 */
#include "hatch/CommandLine.h"

#include "cli/LongOptions.h"
#include "platform/DosNames.h"

namespace quild::hatch {

namespace {

std::string unknown(std::string_view word) { return "unknown argument \"" + std::string(word) + "\""; }

// The description: what follows /d in its own word, then the later words,
// joined with single blanks.
std::string joinDescription(std::string_view first, std::span<const std::string> rest) {
  std::string text(first);
  for (const auto& word : rest) {
    // Empty words are dropped, so they leave no double blank: "/dNew", "" and "tool" give "New
    // tool".
    if (word.empty()) continue;
    if (!text.empty()) text += ' ';
    text += word;
  }
  return text;
}

// The switches, read into `request` one at a time; the first fault ends the
// reading, so that nothing after it can decide.
struct Switches {
  HatchRequest request;
  bool described = false;  // /d is given, even empty
  std::optional<UsageError> fault;

  // Keeps the message for parseCommandLine and claims the remaining words, so that the reading
  // ends here.
  cli::Next refuse(std::string message) {
    fault = UsageError{std::move(message)};
    return cli::Next::TakeTheRest;
  }

  // The switch that begins `fromSwitch`; /d takes every later word as well.
  cli::Next read(std::span<const std::string> fromSwitch) {
    const std::string_view word = fromSwitch.front();
    // The length is tested first, since the letter is read from word[1] below; a lone "/" is
    // refused here.
    if (word.size() < 2 || word.front() != '/') return refuse(unknown(word));
    const std::string_view value = word.substr(2);
    switch (platform::dosUpper(word[1])) {
      case 'D':
        // Set apart from the text, because "/d" alone leaves the description empty and must still
        // count as given. A second /d is no fault: it is one more word of the description.
        described = true;
        request.description = joinDescription(value, fromSwitch.subspan(1));
        return cli::Next::TakeTheRest;
      case 'C':
        if (request.config) return refuse("/c is given twice");
        if (value.empty()) return refuse("/c without a configuration name (/cCONFIG)");
        request.config = std::string(value);
        return cli::Next::ReadOn;
      case 'A':
        // An empty area can stand for "not given", because an empty value is refused just below;
        // /f works the same way.
        if (!request.area.empty()) return refuse("/a is given twice");
        if (value.empty()) return refuse("/a without an area tag (/aAREA)");
        request.area = std::string(value);
        return cli::Next::ReadOn;
      case 'F':
        if (!request.file.empty()) return refuse("/f is given twice");
        if (value.empty()) return refuse("/f without a file name (/fFILE)");
        request.file = std::string(value);
        return cli::Next::ReadOn;
      default:
        return refuse(unknown(word));
    }
  }
};

// What --flush or --check asks for, once the switches are read.
CommandLine otherRun(const Switches& switches, bool flush, bool check) {
  const HatchRequest& request = switches.request;
  if (flush && check) return UsageError{"--flush and --check do not go together"};
  if (flush) {
    if (!request.area.empty() || !request.file.empty() || switches.described) {
      return UsageError{"--flush takes no /a, /f or /d"};
    }
    return FlushRequest{request.config};
  }
  if (!request.file.empty() || switches.described) return UsageError{"--check takes no /f or /d"};
  // No area means that all are checked, which an empty optional says.
  return CheckRequest{request.config, request.area.empty() ? std::nullopt : std::optional(request.area)};
}

}  // namespace

CommandLine parseCommandLine(std::span<const std::string> arguments) {
  Switches switches;
  bool flush = false;
  bool check = false;
  const cli::Flag flags[]{{"--flush", &flush}, {"--check", &check}};
  const cli::Reading reading = cli::readLongOptions(
      arguments, flags, [&](std::span<const std::string> fromSwitch) { return switches.read(fromSwitch); });
  switch (reading.request) {
    case cli::Request::Help:
      return HelpRequest{};
    case cli::Request::Version:
      return VersionRequest{};
    case cli::Request::Usage:
      return UsageError{"unknown option \"" + reading.refused + "\""};
    case cli::Request::Run:
      break;
  }
  // Comes before the checks below: the request is filled only up to the fault, so a message about
  // a missing area or file could name the wrong cause.
  if (switches.fault) return *switches.fault;
  if (flush || check) return otherRun(switches, flush, check);
  if (switches.request.area.empty()) return UsageError{"no area: /aAREA is missing"};
  if (switches.request.file.empty()) return UsageError{"no file: /fFILE is missing"};
  return switches.request;
}

}  // namespace quild::hatch
