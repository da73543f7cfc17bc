#pragma once

#include <map>
#include <optional>
#include <string>

#include "fileecho/Configuration.h"
#include "fileecho/Problem.h"
#include "tick/Filing.h"
#include "tick/TickRoles.h"

namespace quild::tick {

// The folders a toss works in, open by descriptor for the whole run and
// closed with it.
class TickFolders {
 public:
  TickFolders(TickRoles& host, const fileecho::Configuration& config, std::string configName)
      : host_(host), config_(config), configName_(std::move(configName)) {}
  ~TickFolders();
  TickFolders(const TickFolders&) = delete;
  TickFolders& operator=(const TickFolders&) = delete;

  // Opens the inbounds, the bad folder and the TIC folder; the problem names
  // the statement to mend.
  std::optional<fileecho::Problem> open();

  AreaFolder inbound;
  std::optional<AreaFolder> nonsecureInbound;
  AreaFolder bad;
  AreaFolder tics;

  // The folder of the area `tag`, opened the first time it is asked for;
  // nothing for an area that is only passed on.
  fileecho::Result<std::optional<AreaFolder>> area(const std::string& tag);

 private:
  fileecho::Result<AreaFolder> openNamed(const std::string& keyword, const std::string& name, int line);

  TickRoles& host_;
  const fileecho::Configuration& config_;
  std::string configName_;
  std::map<std::string, AreaFolder> areas_;  // by upper-case tag
};

}  // namespace quild::tick
