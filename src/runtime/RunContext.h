#pragma once

#include "platform/Host.h"
#include "runtime/Location.h"
#include "runtime/Console.h"
#include "runtime/TextFiles.h"

namespace quild {

// What every part of one run shares: the host, the console, the open files,
// and where the run is.
struct RunContext {
  explicit RunContext(platform::Host& host)
      : host(host), keys(host.keyRequests()), console(host, Console::sinkFor(host)), files(host) {}

  platform::Host& host;
  const std::atomic<unsigned>& keys;
  Console console;
  TextFiles files;
  Location location;
};

}  // namespace quild
