#include "command/Redirections.h"

namespace quild::command {

namespace {

using platform::DosError;

}  // namespace

Redirection::~Redirection() {
  if (handles_.input >= 0) host_.close(handles_.input);
  if (handles_.output >= 0) host_.close(handles_.output);
}

bool Redirection::open(Session& session, const CommandLine& line) {
  if (line.input) {
    const platform::OpenResult source = host_.open(*line.input);
    if (source.error != DosError::None) {
      session.say(source.error == DosError::AccessDenied ? "Access denied" : "File not found");
      return false;
    }
    handles_.input = source.handle;
  }
  if (line.output) {
    const platform::OpenResult target = host_.openOutput(*line.output, line.append);
    if (target.error != DosError::None) {
      session.say(target.error == DosError::AccessDenied ? "Access denied" : "File creation error");
      return false;
    }
    handles_.output = target.handle;
  }
  return true;
}

}  // namespace quild::command
