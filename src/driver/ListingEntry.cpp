#include "driver/ListingEntry.h"

#include <algorithm>
#include <bit>
#include <initializer_list>
#include <string>
#include <string_view>

#include "platform/DosNames.h"
#include "runtime/ByteBlocks.h"
#include "runtime/Termination.h"

namespace quild {

namespace {

constexpr std::size_t kNameColumn = 14;

// The bytes that the batch file gets otherwise, marked sixteen at a time: "%"
// in names and descriptions, written twice; in a description also "<" and
// ">" (which differ in one bit), "|", the control codes but the tab, and 7Fh,
// written as blanks. Control codes would reach the Hatch program's arguments,
// and a CR or LF would end the command line; only the tab is an ordinary
// blank there.
// (Lambdas, so that each look is made inline.)
constexpr auto percents = [](CodeBlock codes) { return codes == '%'; };
constexpr auto changedInDescription = [](CodeBlock codes) {
  return (codes == '%') | ((codes | 0x02) == '>') | (codes == '|') | ((codes < 0x20) & (codes != '\t')) |
         (codes == 0x7f);
};

// The bytes of padded storage from `block` on that `changed` marks, as bits;
// those in the slack past the end are none.
template <typename Changed>
std::uint64_t changedFrom(PaddedPart bytes, std::size_t block, Changed changed) {
  return bitsOf64(bytes.substr(block), changed) & firstBits(bytes.size() - block);
}

// Sixty-four bytes at a time, so that names and descriptions of nearly every
// length take one turn.
template <typename Changed>
bool anyChanged(PaddedPart bytes, Changed changed) {
  for (std::size_t block = 0; block < bytes.size(); block += 64) {
    if (changedFrom(bytes, block, changed) != 0) return true;
  }
  return false;
}

// `bytes` as the batch file gets them, in `safe`: the runs between the bytes
// that `changed` marks as they are, each marked "%" twice, any other marked
// byte as a blank.
template <typename Changed>
void madeSafe(PaddedPart bytes, Changed changed, Text& safe) {
  const std::string_view view = bytes.view();
  safe.clear();
  std::size_t from = 0;
  for (std::size_t block = 0; block < view.size(); block += 64) {
    for (std::uint64_t marked = changedFrom(bytes, block, changed); marked != 0; marked &= marked - 1) {
      const std::size_t at = block + static_cast<std::size_t>(std::countr_zero(marked));
      safe.append(view.substr(from, at - from));
      safe.append(view[at] == '%' ? "%%" : " ");
      from = at + 1;
    }
  }
  // Each doubled "%" makes it one longer, and a text has a longest.
  safe.append(view.substr(from));
}

// The name and the description as the batch file gets them: nearly all hold
// nothing to change and go in as they are. A plain name has at most twelve
// bytes, scanned in one block.
PaddedPart nameInBatch(PaddedPart name, Text& safe) {
  if ((markBits(percents(codesAt(name))) & firstBits(name.size())) == 0) return name;
  batchSafeName(name, safe);
  return safe.part();
}

PaddedPart descriptionInBatch(PaddedPart description, Text& safe) {
  if (!anyChanged(description, changedInDescription)) return description;
  batchSafeDescription(description, safe);
  return safe.part();
}

// The parts one after the other, in storage with slack past them.
PaddedBytes<kUnbounded> joined(std::initializer_list<std::string_view> parts) {
  PaddedBytes<kUnbounded> bytes;
  for (const std::string_view part : parts) bytes.append(part);
  return bytes;
}

}  // namespace

// The host's rule for a plain name (platform::isPlainName), taken sixteen bytes
// at once from the word's storage, which reaches past its end: a loop over the
// bytes of names of every length would be guessed wrong at nearly every name.
bool isPlainFileName(const Text& word) {
  constexpr std::size_t kLongest = 12;  // eight, a full stop, three
  const std::size_t size = word.size();
  if (size == 0 || size > kLongest) return false;
  const CodeBlock codes = codesAt(word.part());
  // Control codes and the blank; " * + , / : ; < = > ? [ \ ] |, most of
  // them in runs of neighbouring bytes.
  const auto within = [&](unsigned char first, unsigned char last) {
    return static_cast<CodeBlock>(codes - first) <= static_cast<unsigned char>(last - first);
  };
  const MarkBlock reserved = (codes <= ' ') | (codes == '"') | within('*', ',') | (codes == '/') | within(':', '?') |
                             within('[', ']') | (codes == '|');
  const std::uint64_t inWord = (std::uint64_t{1} << size) - 1;
  if ((markBits(reserved) & inWord) != 0) return false;
  const std::uint64_t stops = markBits(codes == '.') & inWord;
  if (stops == 0) return size <= 8;
  // One full stop, after one to eight bytes and before one to three.
  const auto stop = static_cast<std::size_t>(std::countr_zero(stops));
  return (stops & (stops - 1)) == 0 && stop >= 1 && stop <= 8 && size - stop - 1 >= 1 && size - stop - 1 <= 3;
}

bool namesUpload(const Text& word, const Settings& settings) {
  return isPlainFileName(word) && !platform::sameIgnoringCase(word.view(), settings.listName.view());
}

void batchSafeName(PaddedPart fileName, Text& safe) { madeSafe(fileName, percents, safe); }

void batchSafeDescription(PaddedPart description, Text& safe) { madeSafe(description, changedInDescription, safe); }

EntryWriter::EntryWriter(const Settings& settings, WordTable& words)
    : settings_(settings),
      words_(words),
      noDescription_("No description given"),
      skipped_("Skipped: not a plain file name"),
      blanks_(std::string(kNameColumn, ' ')),
      copyHead_(joined({"Copy ", settings.uploadDir.view()})),
      copyMiddle_(joined({" ", settings.downloadDir.view()})),
      hatchHead_(joined({settings.hatchProgram.view(), settings.hatchConfigArg.view(), settings.areaArg.view(), " /f"})),
      deleteHead_(joined({"DEL ", settings.uploadDir.view()})) {}

// Words 2 to the last, each followed by a blank, then trimmed at the right
// end and cut to `descriptionLength`: since no word holds a blank and only the
// last can be empty, that is the non-empty words joined by single blanks, as
// far as the cut; put together in storage kept from line to line.
PaddedPart EntryWriter::describe(Int16 wordCount) {
  if (wordCount == Int16(1)) return noDescription_.part();
  joining_.clear();
  for (int word = 2; word <= wordCount.value(); ++word) {
    const Text& text = words_[word];
    if (text.empty()) continue;
    if (!joining_.empty()) joining_.append(' ');
    joining_.append(text.part());
  }
  PaddedPart joined = joining_.part();
  if (static_cast<long>(joined.size()) > settings_.descriptionLength.value()) {
    if (settings_.descriptionLength < Int16(0)) raise(Error::IllegalFunctionCall);
    joined = joined.substr(0, static_cast<std::size_t>(settings_.descriptionLength.value()));
  }
  return joined;
}

// The name, filled with blanks to the description's column (at least one),
// and the text.
void EntryWriter::printScreenLine(RunContext& run, PaddedPart name, PaddedPart text) {
  nameInColumn_.assign(name);
  nameInColumn_.append(blanks_.part().substr(std::min(name.size(), kNameColumn - 1)));
  run.console.printLine({nameInColumn_.part(), text});
}

std::optional<std::string_view> EntryWriter::writeEntryCommands(RunContext& run, Text& line, Int16 batchFile) {
  checkBreak(run, QuildStatement::SplitEntry);
  Int16 wordCount;
  splitWords(run, line, wordCount, words_);
  checkBreak(run, QuildStatement::CheckFileName);
  if (wordCount == Int16(0)) return std::nullopt;
  const Text& word = words_[1];
  if (!namesUpload(word, settings_)) {
    if (!word.empty()) printScreenLine(run, word.part(), skipped_.part());
    return std::nullopt;
  }
  checkBreak(run, QuildStatement::Describe);
  const ListingEntry entry{word.part(), describe(wordCount)};
  checkBreak(run, QuildStatement::ShowEntry);
  printScreenLine(run, entry.fileName, entry.description);

  checkBreak(run, QuildStatement::WriteCopyLine);
  const PaddedPart name = nameInBatch(entry.fileName, safeName_);
  const PaddedPart description = descriptionInBatch(entry.description, safeDescription_);
  run.files.writeLine(batchFile, copyHead_.part(), name, copyMiddle_.part(), name, " > NUL");
  checkBreak(run, QuildStatement::WriteHatchLine);
  run.files.writeLine(batchFile, hatchHead_.part(), name, " /d", description, settings_.logArg);
  checkBreak(run, QuildStatement::WriteDeleteLine);
  run.files.writeLine(batchFile, deleteHead_.part(), name);
  return word.view();
}

}  // namespace quild
