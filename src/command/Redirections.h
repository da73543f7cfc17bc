#pragma once

#include <optional>
#include <string>

#include "command/CommandLine.h"
#include "command/Session.h"

namespace quild::command {

// The files a line's "<" and ">" or ">>" name, open for as long as this
// lives (NUL discards, CON is the terminal).
class Redirection {
 public:
  Redirection(platform::Disk& disk, platform::Handles& files) : disk_(disk), files_(files) {}
  ~Redirection();
  Redirection(const Redirection&) = delete;
  Redirection& operator=(const Redirection&) = delete;

  // Opens them; when one cannot be opened it says why and gives the reason,
  // and the line must then not run. Input comes first, so that a message
  // about the output still reaches the console.
  std::optional<std::string> open(Session& session, const CommandLine& line);
  platform::StandardHandles handles() const { return handles_; }

 private:
  platform::Disk& disk_;
  platform::Handles& files_;
  platform::StandardHandles handles_;
};

}  // namespace quild::command
