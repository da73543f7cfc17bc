/*
 * Looks over the folders, listing and Hatch program a run depends on, and writes a line for each
 * problem it finds itself. One short-lived object carries the settings and a found flag through
 * the checks; the flag is only ever set, so a later check that passes cannot hide an earlier
 * problem. The Hatch program comes last, because checking it may mean starting it.
 */
#include "driver/BoardCheck.h"

#include <string>
#include <vector>

#include "driver/CopyTargets.h"
#include "driver/Reasons.h"
#include "platform/DosNames.h"
#include "platform/ProgramFiles.h"
#include "runtime/CommandHandOff.h"
#include "runtime/Termination.h"

namespace quild {

namespace {

using platform::DosError;

class BoardCheck {
 public:
  BoardCheck(RunContext& run, const Settings& settings, WordTable& words, const Text& controlName)
      : run_(run), settings_(settings), words_(words), control_(controlName.bytes()) {}

  // No check stops the ones after it, so a single run shows the problems of all the statements
  // together.
  bool findProblems() {
    if (!run_.host.disk.driveMapped('C')) {
      problem("QUILD_DRIVE_C: not set, so C: is the root folder / (set QUILD_DRIVE_C=/ where that is meant)");
    }
    checkFolder(statementFor("UPLOAD", settings_.uploadDir), settings_.uploadDir);
    checkFolder(statementFor("DOWNLOAD", settings_.downloadDir), settings_.downloadDir);
    // These lines go out as they come, without the control file's name, since they concern the
    // listing.
    for (const std::string& refused : refusedCopies(run_, settings_, words_)) problem(refused);
    // A batch name without a folder gives an empty one, which checkFolder takes as the current
    // folder.
    checkFolder("HATCH-BAT " + settings_.batchName.bytes(), Text(platform::folderPart(settings_.batchName.view())));
    checkHatchProgram();
    return found_;
  }

 private:
  void problem(const std::string& line) {
    found_ = true;
    run_.host.terminal.writeError("quild: " + line + "\n");
  }
  void problem(const std::string& statement, const std::string& what) {
    problem(control_ + ": " + statement + ": " + what);
  }

  // A folder as the statement gives it: "UPLOAD C:\UP", the "\" the reader
  // added left out.
  static std::string statementFor(const std::string& keyword, const Text& folder) {
    std::string shown = folder.bytes();
    // "C:\UP\" is shown as "C:\UP", but "C:\" keeps its backslash, because "C:" would mean the
    // current folder of that drive. The size test keeps a lone "\" and guards the look at the
    // character before the last.
    if (shown.size() > 1 && shown.back() == '\\' && shown[shown.size() - 2] != ':') shown.pop_back();
    return shown.empty() ? keyword + " (none: the current folder)" : keyword + " " + shown;
  }

  // A folder where the run makes and deletes files; empty for the current one.
  void checkFolder(const std::string& statement, const Text& folder) {
    checkBreak(run_, QuildStatement::CheckBoard);
    const std::string name = folder.empty() ? "." : folder.bytes();
    const platform::Permissions found = run_.host.disk.permissions(name);
    const DosError error = found.error;
    // These three errors all mean that the path leads nowhere, and notThereText words the reason;
    // other errors are shown with the host path.
    if (error == DosError::FileNotFound || error == DosError::PathNotFound || error == DosError::InvalidDrive) {
      return problem(statement, notThereText(run_.host.disk, name));
    }
    if (error != DosError::None) return problem(statement, found.path + ": " + std::string(reasonText(error)));
    if (found.kind != platform::FileKind::Folder) return problem(statement, found.path + " is not a folder");
    // Files are made and deleted through a folder's write and search rights.
    if (!found.mayWrite || !found.maySearch) {
      problem(statement, "this user may not make and delete files in " + found.path);
    }
  }

  void checkHatchProgram() {
    checkBreak(run_, QuildStatement::CheckBoard);
    const std::string program = settings_.hatchProgram.bytes();
    // Without a name there is nothing to search for, so the later steps are left out.
    if (program.empty()) return problem("HATCH-LOCATION", "not given, so no Hatch line names a program to run");
    const std::string statement = "HATCH-LOCATION " + program;
    const auto found = platform::findProgramFile(program, run_.environment, run_.host.disk);
    if (!found) return problem(statement, "no program " + triedNames(program) + " " + whereLookedFor(program));
    // The interpreter reads a batch file itself, and starts any other.
    const platform::Permissions allowed = run_.host.disk.permissions(found->hostPath);
    // For a file, maySearch stands for the right to execute it: POSIX uses one permission bit for
    // both meanings.
    if (!(found->batch ? allowed.mayRead : allowed.maySearch)) {
      return problem(statement,
                     found->hostPath + (found->batch ? " may not be read" : " may not be run") + " by this user");
    }
    // Reached only when the program is there and may be started, as the check runs it.
    if (!found->batch && run_.host.programs.isQuildHatch(found->hostPath)) checkQuildHatch(statement, found->hostPath);
  }

  static std::string triedNames(const std::string& program) {
    const auto names = platform::programNamesFor(program);
    std::string text;
    for (std::size_t i = 0; i < names.size(); ++i) {
      // Three names read "A, B or C" and two read "A or B". The test for the first name comes
      // before the one for the last, so a single name gets no "or".
      text += (i == 0 ? "" : i + 1 == names.size() ? " or " : ", ") + names[i];
    }
    return text;
  }

  std::string whereLookedFor(const std::string& program) {
    const std::string_view folder = platform::folderPart(program);
    if (folder.empty()) return "in the current folder or on PATH";
    const std::string name(folder);
    // Tells a folder that lacks the program from a folder that is itself missing.
    if (run_.host.disk.inspect(name, true).kind == platform::FileKind::Folder)
      return "in " + hostPathOf(run_.host.disk, name);
    return "in " + name + ": " + notThereText(run_.host.disk, name);
  }

  // Its own check, with the configuration and the area that the Hatch lines
  // hand it: it says on standard error what is wrong, and ends with 1.
  void checkQuildHatch(const std::string& statement, const std::string& path) {
    std::vector<std::string> arguments{"--check"};
    for (const Text* given : {&settings_.hatchConfigArg, &settings_.areaArg}) {
      // The control file reader stores these with a leading blank, as " /cHATCH.CFG"; here each is
      // an argument of its own, so the blank is cut off. One that was not given is empty and is
      // left out, which also keeps substr(1) within range.
      if (!given->empty()) arguments.push_back(given->bytes().substr(1));
    }
    const platform::ProgramResult ran = runHandedOff(run_, path, arguments);
    // The order matters: the signal means something only if the program started, and the exit code
    // only if no signal ended it.
    if (ran.error != DosError::None) {
      return problem(statement, path + " could not be started (" + std::string(reasonText(ran.error)) + ")");
    }
    if (ran.signal != 0)
      return problem(statement, "quild-hatch --check was ended by signal " + std::to_string(ran.signal));
    // Status 1 means quild-hatch has already described its problems, so only the flag is set;
    // another line would report them twice. A higher status is a failure of the check itself and
    // gets its own line.
    if (ran.exitCode == 1) found_ = true;
    if (ran.exitCode > 1) problem(statement, "quild-hatch --check ended with status " + std::to_string(ran.exitCode));
  }

  RunContext& run_;
  const Settings& settings_;
  WordTable& words_;
  const std::string control_;
  bool found_ = false;
};

}  // namespace

bool findProblems(RunContext& run, const Settings& settings, WordTable& words, const Text& controlName) {
  return BoardCheck(run, settings, words, controlName).findProblems();
}

}  // namespace quild
