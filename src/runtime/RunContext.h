#pragma once

#include "platform/Host.h"
#include "runtime/Location.h"
#include "runtime/Console.h"
#include "runtime/TextFiles.h"

namespace quild {

// What every part of one run shares: the host's roles, the console, the open
// files, and where the run is.
struct RunContext {
  explicit RunContext(platform::Host& host)
      : host(host),
        disk(host),
        handles(host),
        terminal(host),
        keyboard(host),
        programs(host),
        keys(host.keyRequests()),
        console(terminal, Console::sinkFor(terminal)),
        files(disk, handles) {}

  platform::Host& host;
  platform::Disk& disk;
  platform::Handles& handles;
  platform::Terminal& terminal;
  platform::Keys& keyboard;
  platform::Programs& programs;
  const std::atomic<unsigned>& keys;
  Console console;
  TextFiles files;
  Location location;
};

}  // namespace quild
