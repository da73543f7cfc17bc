#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "fileecho/Configuration.h"
#include "fileecho/Problem.h"
#include "platform/Disk.h"
#include "platform/Handles.h"

namespace quild::fileecho {

// The user a program that reads the configuration runs as.
struct ConfigurationUser {
  std::uint32_t id = 0;
  std::string name;  // for messages
};

// Reads the configuration file `name` (a DOS name or a host path, a link to
// it followed) and its statements; the problem names the file, and the line
// where there is one. The configuration says where files go and holds the
// passwords: it is refused unless it belongs to root or to `user`, and when
// its group or others may write it; others reading it is a warning, put
// before those of its statements.
Result<Configuration> readConfiguration(platform::Disk& disk, platform::Handles& handles, const std::string& name,
                                        const ConfigurationUser& user);

// The configuration to read: the one /c names, else the one the environment
// variable QUILD_HATCH_CONFIG names (`fromEnvironment`, when set and not
// empty), else /etc/quild/hatch.cfg.
std::string configurationName(const std::optional<std::string>& fromCommandLine,
                              const std::optional<std::string>& fromEnvironment);

}  // namespace quild::fileecho
