/*
 * Turns the program's arguments into a request or a usage message in two passes. The first takes
 * out --config, the option that has a value, and the second hands the remaining words to the
 * shared reader of long options, which sets the flags straight in the request. Faults are held
 * back until both passes are done, so that their order of precedence is decided in one place.
 */
#include "tick/CommandLine.h"

#include <vector>

#include "cli/LongOptions.h"

namespace quild::tick {

namespace {

constexpr std::string_view kConfig = "--config";

// The words with --config and its value taken out into `config`; a fault
// when it is given twice or without a value.
std::optional<UsageError> takeConfig(std::span<const std::string> arguments, std::vector<std::string>& rest,
                                     std::optional<std::string>& config) {
  for (std::size_t at = 0; at < arguments.size(); ++at) {
    const std::string& word = arguments[at];
    // The "--" and all after it are passed on as they are, so a "--config" behind it is not taken
    // as the option.
    if (word == "--") {
      rest.insert(rest.end(), arguments.begin() + static_cast<std::ptrdiff_t>(at), arguments.end());
      break;
    }
    std::optional<std::string> value;
    if (word.starts_with(std::string(kConfig) + "=")) {
      // The value begins after the "=": in "--config=a.cfg" the name has 8 characters, so it
      // starts at index 9.
      value = word.substr(kConfig.size() + 1);
    } else if (word == kConfig) {
      if (at + 1 == arguments.size()) return UsageError{"--config without a file (--config=FILE)"};
      // The next word is the value whatever it looks like, even "--check"; moving `at` on keeps it
      // from being read as a word of its own.
      value = arguments[++at];
    } else {
      rest.push_back(word);
      continue;
    }
    // This comes before the test for an empty value, so "--config=a --config=" is reported as
    // given twice.
    if (config) return UsageError{"--config is given twice"};
    if (value->empty()) return UsageError{"--config without a file (--config=FILE)"};
    config = std::move(value);
  }
  return std::nullopt;
}

}  // namespace

CommandLine parseCommandLine(std::span<const std::string> arguments) {
  TossRequest request;
  std::vector<std::string> rest;
  const auto configFault = takeConfig(arguments, rest, request.config);
  std::optional<std::string> operand;
  const cli::Flag flags[]{{"--check", &request.check}, {"--dry-run", &request.dryRun}};
  const cli::Reading reading = cli::readLongOptions(rest, flags, [&](std::span<const std::string> words) {
    // The operand is kept only to be named in the message below.
    operand = words.front();
    return cli::Next::TakeTheRest;
  });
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
  // Checked only after the switch, so "--help --config" still gives the help, and an unknown
  // option met before the fault is reported in its place.
  if (configFault) return *configFault;
  if (operand)
    return UsageError{"unknown argument \"" + *operand + "\" (quild-tick takes the TIC files from the inbound)"};
  if (request.check && request.dryRun) return UsageError{"--check and --dry-run do not go together"};
  return request;
}

}  // namespace quild::tick
