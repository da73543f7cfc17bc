#pragma once

#include <optional>
#include <span>
#include <string>
#include <variant>

namespace quild::tick {

// A toss of the inbound, or --check of the configuration.
struct TossRequest {
  std::optional<std::string> config;  // as --config names it, when given
  bool check = false;
  bool dryRun = false;
};
struct HelpRequest {};
struct VersionRequest {};
struct UsageError {
  std::string message;
};

using CommandLine = std::variant<TossRequest, HelpRequest, VersionRequest, UsageError>;

// The arguments after the program's name, GNU style: "--config=FILE" or
// "--config FILE" (once), "--check", "--dry-run" (not with --check),
// "--help", "--version". The program takes no operands.
CommandLine parseCommandLine(std::span<const std::string> arguments);

}  // namespace quild::tick
