#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>

namespace quild::hatch {

// What the Hatch line of QUILD's batch file asks for:
//   /cCONFIG /aAREA /fFILE /dDESCRIPTION...
struct HatchRequest {
  std::optional<std::string> config;  // as /c names it, when given
  std::string area;
  std::string file;
  std::string description;  // the words after /d, joined with single blanks
};
// --flush: only what is deferred is queued.
struct FlushRequest {
  std::optional<std::string> config;
};
// --check: the configuration, for one area or all, changing nothing.
struct CheckRequest {
  std::optional<std::string> config;
  std::optional<std::string> area;
};
struct HelpRequest {};
struct VersionRequest {};
struct UsageError {
  std::string message;
};

using CommandLine = std::variant<HatchRequest, FlushRequest, CheckRequest, HelpRequest, VersionRequest, UsageError>;

// The arguments after the program's name. Switches are taken in any letter
// case and any order, each at most once; its value follows the letter without
// a blank. Everything after /d belongs to the description, even words that
// look like switches. Before /d, "--help" and "--version" ask for those
// texts, "--flush" (with /c at most) and "--check" (with /c and /a at most)
// for those runs, and "--" ends such options (the switches still follow it);
// any other word is a usage error. The words are read in order and the first
// request or fault decides; a missing /a or /f, or a switch that does not go
// with --flush or --check, is found at the end.
CommandLine parseCommandLine(std::span<const std::string> arguments);

}  // namespace quild::hatch
