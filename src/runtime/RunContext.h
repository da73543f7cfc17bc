#pragma once

#include <atomic>
#include <string>
#include <vector>

#include "platform/Clock.h"
#include "platform/Disk.h"
#include "platform/Handles.h"
#include "platform/Keys.h"
#include "platform/Programs.h"
#include "platform/Signals.h"
#include "platform/Spooling.h"
#include "platform/Terminal.h"
#include "runtime/Console.h"
#include "runtime/Location.h"
#include "runtime/TextFiles.h"

namespace quild {

// What every part of one run shares: the host's roles, what the program was
// started with, the console, the open files, and where the run is.
struct RunContext {
  // The roles of the host that a run asks for.
  struct Roles {
    platform::Disk& disk;
    platform::Handles& handles;
    platform::Terminal& terminal;
    platform::Keys& keyboard;
    platform::Programs& programs;
    platform::Signals& signals;
    // What puts the listing back after the batch file, and the time of day.
    platform::Spooling& spooling;
    platform::Clock& clock;
  };

  RunContext(Roles roles, std::vector<std::string> arguments, std::vector<std::string> environment)
      : host(roles),
        arguments(std::move(arguments)),
        environment(std::move(environment)),
        keys(host.keyboard.keyRequests()),
        console(host.terminal, Console::sinkFor(host.terminal)),
        files(host.disk, host.handles) {}

  const Roles host;
  // The program's command tail, as words, and its environment.
  const std::vector<std::string> arguments;
  const std::vector<std::string> environment;
  const std::atomic<unsigned>& keys;
  Console console;
  TextFiles files;
  Location location;
};

}  // namespace quild
