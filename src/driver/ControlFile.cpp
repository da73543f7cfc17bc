/*
 * Reads the control file into the run's settings, one statement a line. readControlFile finds and
 * opens the file, sets the defaults, then cleans and splits each line and hands it to store(),
 * which matches the keyword. A missing file or an unknown statement ends the run; a missing folder
 * statement only brings a message.
 */
#include "driver/ControlFile.h"

#include "driver/Reasons.h"
#include "runtime/Termination.h"
#include "runtime/CommandTail.h"
#include "runtime/FileProbe.h"
#include "runtime/NumberReader.h"

namespace quild {

namespace {

// Lets a file name be appended directly to the stored folder: "C:\UP" becomes "C:\UP\", and
// "C:\UP\" stays as it is.
Text withBackslash(const Text& folder) {
  if (!folder.empty() && folder.at(folder.size() - 1) == '\\') return folder;
  return concat(folder, "\\");
}

// One statement of two words or more; false for an invalid command.
bool store(const WordTable& words, Int16 wordCount, Settings& settings) {
  const Text keyword = upperCase(words[1]);
  // Words count from 1, the keyword being the first. Only ECHO-OFF reads past the second; further
  // words of other statements are ignored.
  const Text& value = words[2];
  // A remark: accepted and dropped, provided the quote stands as a word by itself.
  if (keyword == "'") {
  } else if (keyword == "LIST-NAME") {
    settings.listName = value;
  } else if (keyword == "UPLOAD") {
    settings.uploadDir = withBackslash(value);
  } else if (keyword == "DOWNLOAD") {
    settings.downloadDir = withBackslash(value);
  } else if (keyword == "DESCRIPTION-LENGTH") {
    settings.descriptionLength = roundToInt16(readNumber(value));
  } else if (keyword == "HATCH-BAT") {
    settings.batchName = value;
  } else if (keyword == "HATCH-LOCATION") {
    settings.hatchProgram = value;
  } else if (keyword == "HATCH-CONFIG") {
    // The switch and its leading blank are stored with the value, as they are for ECHO-AREA and
    // HATCH-LOG. A statement that is not given leaves the text empty, so it adds nothing where it
    // is used.
    settings.hatchConfigArg = concat(" /c", value);
  } else if (keyword == "ECHO-OFF") {
    // Appends to what an earlier ECHO-OFF left, without a blank between.
    for (Int16 word(2); word <= wordCount; ++word) {
      // "ECHO-OFF A B" leaves "A B" once the last blank is trimmed; a second "ECHO-OFF C" then
      // makes it "A BC".
      settings.headerLine.append(words[word.value()]);
      settings.headerLine.append(' ');
    }
    settings.headerLine = trimRight(settings.headerLine);
  } else if (keyword == "ECHO-AREA") {
    settings.areaArg = concat(" /a", value);
  } else if (keyword == "HATCH-LOG") {
    settings.logArg = concat(" >> ", value);
  } else {
    return false;
  }
  return true;
}

void reportInvalidCommand(RunContext& run, const Text& word, Int16 lineNumber) {
  run.console.printLine("Invalid Command, Terminating program!");
  run.console.printText(word);
  run.console.printText("  In line number");
  run.console.printNumber(lineNumber);
  run.console.printText(" of control file.");
  run.console.endLine();
}

}  // namespace

Text controlFileName(const RunContext& run) {
  // The whole command tail is taken as the name, in upper case.
  Text controlName = upperCase(commandTail(run.arguments));
  if (controlName.empty()) controlName = "QUILD.CTL";
  return controlName;
}

void readControlFile(RunContext& run, WordTable& words, Settings& settings) {
  checkBreak(run, QuildStatement::NameControlFile);
  const Text controlName = controlFileName(run);
  checkBreak(run, QuildStatement::ProbeControlFile);
  Int16 found;
  fileExists(run.host.disk, run.host.handles, concat(controlName, charText(Int16(0))), found);
  if (found == Int16(0)) {
    run.console.printLine("Control File not found");
    run.console.printLine("");
    // The screen says what DOS said; a log says where that was.
    run.host.terminal.writeError("quild: no control file " + controlName.bytes() + ": " +
                                 notThereText(run.host.disk, controlName.view()) + "\n");
    endRun(kStopped);
  }
  checkBreak(run, QuildStatement::OpenControlFile);
  const Int16 controlFile = run.files.nextFileNumber();
  run.files.openForReading(controlName, controlFile);
  // Defaults are set before the first line is read, so that statements can replace them. The
  // folders have none and stay empty unless given.
  settings.descriptionLength = Int16(50);
  settings.listName = "FILES.BBS";
  settings.batchName = "DOHATCH.BAT";
  Int16 lineNumber(0);

  while (run.files.atEnd(controlFile) == Int16(0)) {
    checkBreak(run, QuildStatement::ReadControlLine);
    // Counted before any line is skipped, so the number in an error message matches the line's
    // place in the file, blank lines and comments included.
    ++lineNumber;
    // The whole line is folded, not just the keyword, so names and the ECHO-OFF text are stored in
    // upper case too.
    Text line = upperCase(run.files.readLine(controlFile));
    if (!line.empty()) line = trimLeft(line);
    if (!line.empty()) line = trimRight(line);
    checkBreak(run, QuildStatement::SkipComment);
    // Tested after trimming, so an indented "%" also starts a comment; the empty test comes first
    // because at(0) needs a character.
    if (line.empty() || line.at(0) == '%') continue;
    Int16 wordCount;
    splitWords(run, line, wordCount, words);
    checkBreak(run, QuildStatement::SkipOneWord);
    // A keyword without a value is passed over silently and keeps the default; even an unknown
    // word alone on its line is not reported.
    if (wordCount <= Int16(1)) continue;
    checkBreak(run, QuildStatement::StoreSetting);
    if (!store(words, wordCount, settings)) {
      reportInvalidCommand(run, words[1], lineNumber);
      // Closed before endRun, as the close after the loop is meant for a file read to its end.
      run.files.closeFile(controlFile);
      endRun(kStopped);
    }
  }
  checkBreak(run, QuildStatement::CloseControlFile);
  run.files.closeFile(controlFile);
  // Not fatal: an empty folder stands for the current one, as the board check also takes it.
  if (settings.uploadDir.empty()) run.console.printLine("Upload file listing not defined with UPLOAD Statement");
  if (settings.downloadDir.empty()) run.console.printLine("Download file listing not defined with DOWNLOAD Statement");
}

}  // namespace quild
