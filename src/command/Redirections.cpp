/*
 * Opens the files of one command line and keeps their handles until the command is done. A failure
 * is both said through the session and returned, with the file's name added.
 */
#include "command/Redirections.h"

namespace quild::command {

namespace {

using platform::DosError;

}  // namespace

// A handle below 0 counts as not opened. open() stores the input handle before it tries the
// output, so a refused output still gets its input closed here.
Redirection::~Redirection() {
  if (handles_.input >= 0) files_.close(handles_.input);
  if (handles_.output >= 0) files_.close(handles_.output);
}

std::optional<std::string> Redirection::open(Session& session, const CommandLine& line) {
  if (line.input) {
    const platform::OpenResult source = disk_.open(*line.input);
    if (source.error != DosError::None) {
      const std::string refusal = source.error == DosError::AccessDenied ? "Access denied" : "File not found";
      session.refuse(refusal);
      return refusal + " - " + *line.input;
    }
    handles_.input = source.handle;
  }
  if (line.output) {
    const platform::OpenResult target = disk_.openOutput(*line.output, line.append);
    if (target.error != DosError::None) {
      const std::string refusal = target.error == DosError::AccessDenied ? "Access denied" : "File creation error";
      session.refuse(refusal);
      return refusal + " - " + *line.output;
    }
    handles_.output = target.handle;
  }
  return std::nullopt;
}

}  // namespace quild::command
