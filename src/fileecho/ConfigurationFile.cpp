/*
 * Settles which configuration file to read, opens it, judges its owner and mode, and only then
 * reads and parses it. Each step that fails ends the work with a Problem, so a caller gets either
 * a whole Configuration or one message. The owner and mode come from the same open that yields the
 * handle read afterwards, so the file judged is the file read.
 */
#include "fileecho/ConfigurationFile.h"

#include <optional>

#include "fileecho/Reasons.h"
#include "fileecho/WholeFile.h"
#include "platform/Accounts.h"

namespace quild::fileecho {

namespace {

using platform::DosError;

constexpr std::uint32_t kRoot = 0;

// Why a file of these owner and mode bits is not to be trusted with where
// the files go.
std::optional<std::string> untrusted(const platform::OpenResult& opened, const ConfigurationUser& user) {
  // Root's files pass for any user, since root could change them anyway.
  if (opened.owner != kRoot && opened.owner != user.id) {
    return "it belongs to user " + platform::userNameOf(opened.owner) +
           ", who may so send the files elsewhere: only root or user " + user.name + " may own it (chown " + user.name +
           ")";
  }
  // Octal 02 is the write bit of others, 020 that of the group: mode 0664 passes this test and is
  // refused by the next, 0644 passes both.
  if (opened.mode & 02) return std::string("others may write it, and so send the files elsewhere (chmod 600)");
  if (opened.mode & 020) {
    return "group " + platform::groupNameOf(opened.group) +
           " may write it, and so send the files elsewhere (chmod 600)";
  }
  return std::nullopt;
}

}  // namespace

Result<Configuration> readConfiguration(platform::Disk& disk, platform::Handles& handles, const std::string& name,
                                        const ConfigurationUser& user) {
  const platform::OpenResult opened = disk.openFollowingLink(name);
  if (opened.error != DosError::None) {
    return Problem{"cannot read the configuration " + name + " (" + reasonText(opened.error) + ")"};
  }
  const auto refused = untrusted(opened, user);
  // A refused file is not read at all, but the handle still has to be closed, so both outcomes run
  // through the one close below before any problem is returned.
  const WholeFile file = refused ? WholeFile{} : readOpenFile(handles, opened);
  handles.close(opened.handle);
  if (refused) return Problem{name + ": " + *refused};
  if (file.error != DosError::None) {
    return Problem{"cannot read the configuration " + name + " (" + reasonText(file.error) + ")"};
  }
  auto parsed = parseConfiguration(name, file.bytes);
  if (auto* fault = std::get_if<ConfigurationError>(&parsed)) return Problem{std::move(fault->message)};
  auto config = std::get<Configuration>(std::move(parsed));
  // Octal 04 is the read bit of others: 0644 draws the warning, 0640 does not.
  if (opened.mode & 04) {
    config.warnings.insert(config.warnings.begin(),
                           name + ": warning: others may read it, and it holds the links' passwords (chmod 600)");
  }
  return config;
}

std::string configurationName(const std::optional<std::string>& fromCommandLine,
                              const std::optional<std::string>& fromEnvironment) {
  if (fromCommandLine) return *fromCommandLine;
  // A variable that is set but empty counts as unset, while an empty name from the command line is
  // taken as given.
  if (fromEnvironment && !fromEnvironment->empty()) return *fromEnvironment;
  return "/etc/quild/hatch.cfg";
}

}  // namespace quild::fileecho
