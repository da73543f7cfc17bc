#pragma once

#include <atomic>
#include <string>
#include <vector>

#include "platform/Disk.h"
#include "platform/Handles.h"
#include "platform/Keys.h"
#include "platform/Programs.h"
#include "platform/Signals.h"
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
  };

  RunContext(Roles roles, std::vector<std::string> arguments, std::vector<std::string> environment)
      : disk(roles.disk),
        handles(roles.handles),
        terminal(roles.terminal),
        keyboard(roles.keyboard),
        programs(roles.programs),
        signals(roles.signals),
        arguments(std::move(arguments)),
        environment(std::move(environment)),
        keys(keyboard.keyRequests()),
        console(terminal, Console::sinkFor(terminal)),
        files(disk, handles) {}

  platform::Disk& disk;
  platform::Handles& handles;
  platform::Terminal& terminal;
  platform::Keys& keyboard;
  platform::Programs& programs;
  platform::Signals& signals;
  // The program's command tail, as words, and its environment.
  const std::vector<std::string> arguments;
  const std::vector<std::string> environment;
  const std::atomic<unsigned>& keys;
  Console console;
  TextFiles files;
  Location location;
};

}  // namespace quild
