#include "command/Redirections.h"

namespace quild::command {

namespace {

using platform::DosError;

bool redirectInput(Session& session, const std::string& name, platform::StandardRedirection& redirection) {
  const platform::HostName source = session.names.map(name);
  const DosError error = source.error != DosError::None ? source.error : redirection.redirectInput(source.path);
  if (error == DosError::None) return true;
  session.say(error == DosError::AccessDenied ? "Access denied" : "File not found");
  return false;
}

bool redirectOutput(Session& session, const std::string& name, bool append,
                    platform::StandardRedirection& redirection) {
  const platform::HostName target = session.names.map(name);
  const bool placeable = target.error == DosError::None || target.error == DosError::FileNotFound;
  const auto mode = append ? platform::OutputMode::Append : platform::OutputMode::Replace;
  const DosError error = placeable ? redirection.redirectOutput(target.path, mode) : target.error;
  if (error == DosError::None) return true;
  session.say(error == DosError::AccessDenied ? "Access denied" : "File creation error");
  return false;
}

}  // namespace

bool redirect(Session& session, const CommandLine& line, platform::StandardRedirection& redirection) {
  if (line.input && !redirectInput(session, *line.input, redirection)) return false;
  return !line.output || redirectOutput(session, *line.output, line.append, redirection);
}

}  // namespace quild::command
