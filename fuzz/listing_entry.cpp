// writeEntryCommands over one arbitrary listing line, with the example board's
// settings and a description length chosen by the first byte of the input
// (50, 0, 32,767 or -1), into a batch file that is then read back.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "driver/ListingEntry.h"
#include "fuzz/Checks.h"
#include "fuzz/ScratchDrive.h"

using namespace quild;
using fuzz::failureOf;
using fuzz::promise;
using fuzz::runsOfNonBlanks;

namespace {

// Picked by the first input byte modulo 4: byte 0 gives 50, and byte 6 gives 32,767.
constexpr std::array<std::int16_t, 4> kLengths{50, 0, 32767, -1};
// The full stop is in this set, so a name with a second one fails: in "bad..name" the part after
// the first stop is ".name".
constexpr std::string_view kReserved = "\"*+,./:;<=>?[\\]|";
const Int16 kBatch(1);
// Repeats the program, configuration and area pieces of exampleSettings, and kHatchEnd repeats its
// log piece; a change to one side needs the same change on the other.
const std::string kHatchStart = "C:\\TICK\\HATCH /cTICK.CFG /aNEWFILES /f";
const std::string kHatchEnd = " >> C:\\TICK\\HATCH.LOG";

Settings exampleSettings(std::int16_t descriptionLength) {
  Settings settings;
  settings.listName = "FILES.BBS";
  settings.uploadDir = "C:\\UP\\";
  settings.downloadDir = "C:\\DL\\";
  settings.descriptionLength = Int16(descriptionLength);
  settings.batchName = "OUT.BAT";
  settings.hatchProgram = "C:\\TICK\\HATCH";
  settings.hatchConfigArg = " /cTICK.CFG";
  settings.areaArg = " /aNEWFILES";
  settings.logArg = " >> C:\\TICK\\HATCH.LOG";
  return settings;
}

bool plainPart(std::string_view part, std::size_t longest) {
  if (part.empty() || part.size() > longest) return false;
  for (const char c : part) {
    // The cast keeps bytes from 80h up from turning negative where char is signed, which would
    // reject them as control codes. DEL (7Fh) passes.
    if (static_cast<unsigned char>(c) <= 0x20 || kReserved.find(c) != std::string_view::npos) return false;
  }
  return true;
}

// One to eight characters, optionally a full stop and one to three more.
bool isPlainName(std::string_view word) {
  const std::size_t dot = word.find('.');
  if (dot == std::string_view::npos) return plainPart(word, 8);
  // Both parts must be non-empty, so "NAME." and ".PROFILE" are refused.
  return plainPart(word.substr(0, dot), 8) && plainPart(word.substr(dot + 1), 3);
}

// The text as a batch line should carry it. With `blankSpecials`, used for descriptions,
// redirection signs and control codes other than the tab become blanks one for one, so "50% <NEW>"
// gives "50%%", two blanks, "NEW" and one blank.
std::string doubled(std::string_view text, bool blankSpecials) {
  std::string safe;
  for (const char c : text) {
    if (c == '%') {
      safe += "%%";
    } else if (blankSpecials && (c == '<' || c == '>' || c == '|' || c == '\x7f' ||
                                 (static_cast<unsigned char>(c) < 0x20 && c != '\t'))) {
      safe += ' ';
    } else {
      safe += c;
    }
  }
  return safe;
}

// Splits at CR LF pairs only. A lone CR or LF stays inside its line, where checkShape finds it.
std::vector<std::string> batchLines(const std::string& batch) {
  std::vector<std::string> lines;
  std::size_t at = 0;
  while (at < batch.size()) {
    const std::size_t end = batch.find("\r\n", at);
    promise(end != std::string::npos, "every batch line ends in CR LF");
    lines.push_back(batch.substr(at, end - at));
    at = end + 2;
  }
  return lines;
}

void checkPercentPairs(std::string_view line) {
  std::size_t at = 0;
  while ((at = line.find('%', at)) != std::string_view::npos) {
    // Takes a whole run of signs at once: "%%" passes and "%%%" fails. At the end of the line the
    // search gives npos, which min brings down to the line's size.
    const std::size_t end = std::min(line.find_first_not_of('%', at), line.size());
    promise((end - at) % 2 == 0, "every per-cent sign of a batch line comes in a pair");
    at = end;
  }
}

// Rules that hold for any entry, whatever its name and description, so they can be checked without
// the expected text.
void checkShape(const std::vector<std::string>& lines) {
  promise(lines.empty() || lines.size() == 3, "a listing line writes nothing or three batch lines");
  for (const auto& line : lines) {
    promise(line.find_first_of("\r\n") == std::string::npos, "no CR or LF inside a batch line");
    checkPercentPairs(line);
  }
  if (lines.empty()) return;
  const std::string& copy = lines[0];
  promise(copy.starts_with("Copy ") && copy.ends_with(" > NUL"), "the Copy line starts \"Copy \" and ends \" > NUL\"");
  const std::string& hatch = lines[1];
  promise(hatch.starts_with(kHatchStart) && hatch.ends_with(kHatchEnd), "the Hatch line has its fixed pieces");
  // An accepted name holds no blank, so the first " /d" after the fixed start is the one that
  // opens the description. The description itself may be empty.
  const std::size_t described = hatch.find(" /d", kHatchStart.size());
  promise(described != std::string::npos && described + 3 <= hatch.size() - kHatchEnd.size(),
          "the Hatch line has a description part");
  const std::string_view description =
      std::string_view(hatch).substr(described + 3, hatch.size() - kHatchEnd.size() - described - 3);
  promise(description.find_first_of("<>|") == std::string_view::npos, "no < > or | in the Hatch line's description");
  for (const char c : description) {
    promise(c == '\t' || (static_cast<unsigned char>(c) >= 0x20 && c != '\x7f'),
            "no control code but the tab in the Hatch line's description");
  }
  promise(lines[2].starts_with("DEL C:\\UP\\"), "the third line deletes the upload");
}

}  // namespace

// Works out from the line alone what the batch file must hold, then compares that with what the
// writer produced. The order of the cases matters: too many slots, no plain name, a negative
// length and an overlong Hatch line each return before the full comparison.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* input, std::size_t size) {
  // One byte chooses the length, so the remaining bytes always fit into a Text.
  if (size == 0 || size > Text::kMaxLength + 1) return 0;
  const std::int16_t length = kLengths[input[0] % kLengths.size()];
  const std::string_view given(reinterpret_cast<const char*>(input + 1), size - 1);
  auto& drive = fuzz::ScratchDrive::instance();
  RunContext run(drive.roles(), {}, {});
  const Settings settings = exampleSettings(length);
  WordTable words;

  run.files.openForWriting(Text("OUT.BAT"), kBatch);
  Text line(given);
  const int failure = failureOf([&] { EntryWriter(settings, words).writeEntryCommands(run, line, kBatch); });
  // Reached after a failure as well, since failureOf catches it; the file has to be closed before
  // it is read back.
  run.files.closeFile(kBatch);
  drive.terminal().output.clear();
  const auto lines = batchLines(drive.read("OUT.BAT"));

  const auto runs = runsOfNonBlanks(given);
  const bool endsInBlank = !given.empty() && given.back() == ' ';
  // A blank at the end of the line opens one more, empty slot. "A.ZIP " therefore has one run but
  // two slots, and gets an empty description instead of the fixed text used for "A.ZIP".
  const std::size_t slots = runs.size() + (endsInBlank ? 1 : 0);
  if (slots > 50) {
    promise(failure == 9 && lines.empty(), "a line of more than 50 slots fails with 9 and writes nothing");
    return 0;
  }
  promise(failure != 9, "9 only for a line of more than 50 slots");
  // Whether DEL (7Fh) counts as a control character in a name is left open.
  // The listing's own name is no upload.
  const bool accepted = !runs.empty() && isPlainName(runs[0]) && upperCase(Text(runs[0])).view() != "FILES.BBS";
  const bool undecided = !runs.empty() && runs[0].find('\x7f') != std::string_view::npos;
  if (!accepted && (!undecided || lines.empty() || upperCase(Text(runs[0])).view() == "FILES.BBS")) {
    promise(failure == 0 && lines.empty(), "a line that names no plain file writes nothing");
    promise(line.empty(), "the line is emptied");
    return 0;
  }

  std::string description;
  if (slots == 1) {
    // The fixed text is not cut to the description length and does not fail when that length is
    // negative.
    description = "No description given";
  } else {
    // Words are joined by single blanks, whatever the number of blanks between them in the
    // listing.
    for (std::size_t i = 1; i < runs.size(); ++i) description += (i > 1 ? " " : "") + std::string(runs[i]);
    if (length < 0) {
      promise(failure == 5 && lines.empty(), "a negative description length fails with 5 before any batch line");
      return 0;
    }
    // The cut comes before per-cent signs are doubled, so it cannot split a pair; with a length of
    // 50, a sign at the fiftieth place makes the written description 51 characters long.
    description = description.substr(0, static_cast<std::size_t>(length));
  }
  const std::string name = doubled(runs[0], false);
  const std::string copy = "Copy C:\\UP\\" + name + " C:\\DL\\" + name + " > NUL";
  const std::string safeDescription = doubled(description, true);
  const std::string hatch = kHatchStart + name + " /d" + safeDescription + kHatchEnd;
  if (hatch.size() > Text::kMaxLength) {
    // The run stops where the text grows too long; what was written stays.
    promise(failure == 5, "a Hatch line longer than a text fails with 5");
    // Doubling can nearly double the length of a description. If the doubled description alone is
    // too long for a text, the failure comes before any output; if only the assembled Hatch line
    // is too long, the Copy line is already in the file.
    const bool copyWritten = safeDescription.size() <= Text::kMaxLength;
    promise(copyWritten ? lines == std::vector<std::string>{copy} : lines.empty(),
            "a batch file cut short by 5 holds the commands before the failing one");
    return 0;
  }
  // Run before the exact comparison so that a broken general rule is reported under its own
  // message.
  checkShape(lines);
  promise(failure == 0, "a plain file name with a description length of 0 or more never fails");
  promise(lines.size() == 3 && lines[0] == copy && lines[1] == hatch && lines[2] == "DEL C:\\UP\\" + name,
          "the three batch lines are the Copy, Hatch and DEL commands of the entry");
  promise(line.empty(), "the line is emptied");
  return 0;
}
