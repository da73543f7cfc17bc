#include "command/Builtins.h"

#include <array>
#include <string>

#include "command/CopyCommand.h"
#include "command/DeleteCommand.h"
#include "command/WholeFile.h"
#include "command/Words.h"
#include "platform/DosNames.h"

namespace quild::command {

namespace {

using platform::DosError;

// ECHO ON, ECHO OFF, ECHO TEXT, ECHO alone for the state, ECHO. for an empty
// line or for text that would otherwise read as ON or OFF.
void echo(Session& session, std::string_view tail) {
  if (!tail.empty() && tail.front() == '.') {
    session.say(tail.substr(1));
    return;
  }
  const std::string_view text = skipBlanks(tail);
  const std::string_view word = trimBlanks(text);
  if (word.empty()) {
    session.say(session.echo ? "ECHO is on" : "ECHO is off");
  } else if (platform::sameIgnoringCase(word, "ON") || platform::sameIgnoringCase(word, "OFF")) {
    session.echo = platform::sameIgnoringCase(word, "ON");
  } else {
    session.say(text);
  }
}

void remark(Session&, std::string_view) {}

std::string fileRefusal(DosError error, std::string_view name) {
  const bool missing =
      error == DosError::FileNotFound || error == DosError::PathNotFound || error == DosError::InvalidDrive;
  if (missing) return "File not found - " + std::string(name);
  if (error == DosError::AccessDenied) return "Access denied - " + std::string(name);
  return "Read error - " + std::string(name);
}

// The file's bytes as they are, up to its end mark.
void type(Session& session, std::string_view tail) {
  const auto words = splitWords(tail);
  if (words.size() != 1) {
    session.refuse(words.empty() ? "Required parameter missing" : "Too many parameters");
    return;
  }
  const FileBytes file = readWholeFile(session.host.disk, session.host.handles, words[0]);
  if (file.error != DosError::None) {
    session.refuse(fileRefusal(file.error, words[0]));
    return;
  }
  session.write(std::string_view(file.bytes).substr(0, file.bytes.find('\x1a')));
}

// Only a terminal is cleared; redirected output gets nothing.
void clearScreen(Session& session, std::string_view) {
  if (session.host.terminal.isConsole(platform::StdHandle::Output)) session.write("\x1b[2J\x1b[H");
}

// SET alone lists the environment; SET NAME=VALUE sets, SET NAME= removes.
void set(Session& session, std::string_view tail) {
  const std::string_view text = skipBlanks(tail);
  if (trimBlanks(text).empty()) {
    for (const auto& entry : session.environment.entries()) session.say(entry);
    return;
  }
  const auto equals = text.find('=');
  if (equals == std::string_view::npos || equals == 0) {
    session.refuse("Syntax error");
    return;
  }
  session.environment.set(text.substr(0, equals), text.substr(equals + 1));
}

void showDirectory(Session& session, char drive) {
  const auto directory = session.host.disk.currentDirectory(drive);
  if (!directory) {
    session.refuse("Invalid drive");
    return;
  }
  session.say(std::string(1, drive) + ":\\" + *directory);
}

// CD alone (or with a drive only) shows the current directory; CD FOLDER
// changes it. The host has one current folder, so a folder on another drive
// makes that drive the current one too.
void changeDirectory(Session& session, std::string_view tail) {
  const std::string_view folder = trimBlanks(tail);
  if (folder.empty()) {
    showDirectory(session, session.host.disk.currentDrive());
    return;
  }
  if (folder.size() == 2 && folder[1] == ':') {
    showDirectory(session, platform::dosUpperCase(folder.substr(0, 1)).front());
    return;
  }
  const DosError changed = session.host.disk.changeDirectory(folder);
  if (changed == DosError::InvalidDrive) {
    session.refuse("Invalid drive");
  } else if (changed != DosError::None) {
    session.refuse("Invalid directory");
  }
}

void pause(Session& session, std::string_view) {
  session.write("Press any key to continue . . .");
  session.host.keyboard.waitForKey();
  session.write("\r\n");
}

void exitCommand(Session& session, std::string_view) { session.exitRequested = true; }

constexpr std::array kBuiltins{
    Builtin{"ECHO", echo},
    Builtin{"REM", remark},
    Builtin{"COPY", copyCommand, copyNotRun},
    Builtin{"DEL", deleteCommand},
    Builtin{"ERASE", deleteCommand},
    Builtin{"TYPE", type},
    Builtin{"CLS", clearScreen},
    Builtin{"SET", set},
    Builtin{"CD", changeDirectory},
    Builtin{"CHDIR", changeDirectory},
    Builtin{"PAUSE", pause},
    Builtin{"EXIT", exitCommand},
};

}  // namespace

const Builtin* findBuiltin(std::string_view command) {
  for (const auto& entry : kBuiltins) {
    if (platform::sameIgnoringCase(entry.name, command)) return &entry;
  }
  return nullptr;
}

}  // namespace quild::command
