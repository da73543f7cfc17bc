// readControlFile over an arbitrary QUILD.CTL in the current directory.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "driver/ControlFile.h"
#include "fuzz/Checks.h"
#include "fuzz/ScratchDrive.h"
#include "runtime/Termination.h"

using namespace quild;
using fuzz::promise;

namespace {

// Lines over 32,766 characters, a header over 32,767, or more than 32,767
// lines all need at least this much of a file.
constexpr std::size_t kLongFile = 32765;

// Looks for ASCII letters only; a byte above 7Fh never counts as lower case.
bool hasLowerCase(std::string_view text) {
  return text.find_first_of("abcdefghijklmnopqrstuvwxyz") != std::string_view::npos;
}

// The file as the reader sees it: upper case, NULs dropped.
std::string asRead(std::string_view file) {
  std::string result;
  for (const char c : file) {
    // Dropping NULs joins what they split: the bytes "up", NUL, "load" become "UPLOAD", so a
    // keyword search in the result still finds it.
    if (c != '\0') result += c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
  }
  return result;
}

// A value stored behind a fixed prefix: empty, or the prefix and upper case.
void checkArgument(const Text& value, std::string_view prefix, const char* what) {
  const std::string_view text = value.view();
  // The prefix is left out of the case check because " /c" and " /a" hold a lower-case letter
  // themselves. The comparison comes first, so substr never starts beyond the end of a shorter
  // text.
  promise(text.empty() || (text.substr(0, prefix.size()) == prefix && !hasLowerCase(text.substr(prefix.size()))), what);
}

// Checks the settings of a run that returned. `file` must be the upper-case form from asRead,
// since the keywords are searched for in upper case, and `output` must hold everything the console
// has written.
void checkSettings(const Settings& settings, const std::string& file, const std::string& output) {
  const auto mentions = [&](std::string_view keyword) { return file.find(keyword) != std::string::npos; };
  for (const Text* text : {&settings.listName, &settings.uploadDir, &settings.downloadDir, &settings.batchName,
                           &settings.hatchProgram, &settings.headerLine}) {
    promise(!hasLowerCase(text->view()), "every text setting is upper case");
  }
  checkArgument(settings.hatchConfigArg, " /c", "HATCH-CONFIG gives \" /c\" and an upper-case value");
  checkArgument(settings.areaArg, " /a", "ECHO-AREA gives \" /a\" and an upper-case value");
  checkArgument(settings.logArg, " >> ", "HATCH-LOG gives \" >> \" and an upper-case value");
  for (const Text* folder : {&settings.uploadDir, &settings.downloadDir}) {
    promise(folder->empty() || folder->view().back() == '\\', "UPLOAD and DOWNLOAD folders end in a backslash");
  }
  promise(settings.headerLine.empty() || settings.headerLine.view().back() != ' ', "the header line has no trailing blank");

  // These checks work in one direction only. A keyword absent from the whole file proves that the
  // default must stand, but one that is present may be part of a value or of another word, so then
  // nothing is demanded.
  promise(mentions("LIST-NAME") || settings.listName == Text("FILES.BBS"), "without LIST-NAME the listing is FILES.BBS");
  promise(mentions("HATCH-BAT") || settings.batchName == Text("DOHATCH.BAT"), "without HATCH-BAT the batch is DOHATCH.BAT");
  promise(mentions("DESCRIPTION-LENGTH") || settings.descriptionLength == Int16(50), "without DESCRIPTION-LENGTH it is 50");
  promise(mentions("UPLOAD") || settings.uploadDir.empty(), "without UPLOAD the upload folder is empty");
  promise(mentions("DOWNLOAD") || settings.downloadDir.empty(), "without DOWNLOAD the download folder is empty");
  promise(mentions("HATCH-LOCATION") || settings.hatchProgram.empty(), "without HATCH-LOCATION no Hatch program");
  promise(mentions("ECHO-OFF") || settings.headerLine.empty(), "without ECHO-OFF no header line");

  const bool uploadWarning = output.find("Upload file listing not defined with UPLOAD Statement") != std::string::npos;
  const bool downloadWarning =
      output.find("Download file listing not defined with DOWNLOAD Statement") != std::string::npos;
  // Unlike the defaults above, this holds both ways: an empty folder without its warning breaks
  // the promise, and so does a warning beside a folder that is set.
  promise(uploadWarning == settings.uploadDir.empty(), "the UPLOAD warning is shown exactly when it is missing");
  promise(downloadWarning == settings.downloadDir.empty(), "the DOWNLOAD warning is shown exactly when it is missing");
  promise(output.find("Invalid Command") == std::string::npos, "a reader that returns found no invalid command");
}

}  // namespace

// Runs the reader on the input as QUILD.CTL, notes which of three ways it ended, and then checks
// what that ending allows. An exception of any other type is not caught and so ends the process as
// a finding.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* input, std::size_t size) {
  const std::string_view file(reinterpret_cast<const char*>(input), size);
  auto& drive = fuzz::ScratchDrive::instance();
  drive.write("QUILD.CTL", file);
  auto& terminal = drive.terminal();
  // The terminal is shared by all inputs of the process, so text from an earlier run would
  // otherwise satisfy or break the searches for messages below.
  terminal.output.clear();
  RunContext run(drive.roles(), {}, {});
  WordTable words;
  Settings settings;

  enum class End { Returned, Normal, Failed } end = End::Returned;
  int failure = 0;
  try {
    readControlFile(run, words, settings);
  } catch (const NormalEnd&) {
    end = End::Normal;
  } catch (const Failure& failed) {
    end = End::Failed;
    failure = failed.number;
  }
  // Done after every kind of ending, so that the checks see the messages written before an
  // exception too.
  run.console.flush();
  const std::string upperFile = asRead(file);

  switch (end) {
    case End::Returned:
      // Number 1 being the next free one shows that the reader holds no file open any more.
      promise(run.files.nextFileNumber() == Int16(1), "the control file is closed when the reader returns");
      checkSettings(settings, upperFile, terminal.output);
      break;
    case End::Normal:
      promise(run.files.nextFileNumber() == Int16(1), "the control file is closed at an invalid command");
      promise(terminal.output.find("Invalid Command, Terminating program!") != std::string::npos,
              "a control file that exists ends the reader only at an invalid command");
      promise(terminal.output.find("  In line number") != std::string::npos, "an invalid command names its line");
      break;
    case End::Failed:
      // Each check below goes from the error number back to something the input must contain. None
      // says that such an input has to fail, and 14 carries no further condition.
      promise(failure == 5 || failure == 6 || failure == 9 || failure == 13 || failure == 14,
              "the reader fails only with 5, 6, 9, 13 or 14");
      if (failure == 5) promise(size >= kLongFile, "5 only for a line or a value longer than a text");
      if (failure == 6) {
        promise(upperFile.find("DESCRIPTION-LENGTH") != std::string::npos || size >= kLongFile,
                "6 only for DESCRIPTION-LENGTH or a file of more than 32,767 lines");
      }
      if (failure == 9) {
        // 51 words on one line need at least 50 blanks between them. The count covers the whole
        // file, so it is a necessary condition and not an exact one.
        promise(std::count(file.begin(), file.end(), ' ') >= 50, "9 only for a line of 51 words");
      }
      if (failure == 13) {
        promise(upperFile.find("DESCRIPTION-LENGTH") != std::string::npos &&
                    upperFile.find_first_of("%&") != std::string::npos,
                "13 only for DESCRIPTION-LENGTH with a type mark");
      }
      break;
  }
  return 0;
}
