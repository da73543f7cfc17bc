#include "driver/ListingEntry.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "platform/DosNames.h"
#include "runtime/Termination.h"

namespace quild {

namespace {

constexpr std::size_t kNameColumn = 14;

// The codes that the batch file gets otherwise, marked sixteen at a time: "%"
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

// The codes of padded bytes from `block` on that `changed` marks, as bits;
// those in the slack past the end are none.
template <typename Changed>
std::uint64_t changedFrom(std::string_view bytes, std::size_t block, Changed changed) {
  return bitsOf64(bytes.data() + block, changed) & firstBits(bytes.size() - block);
}

// Sixty-four codes at a time, so that names and descriptions of nearly every
// length take one turn.
template <typename Changed>
bool anyChanged(PaddedPart bytes, Changed changed) {
  for (std::size_t block = 0; block < bytes.view.size(); block += 64) {
    if (changedFrom(bytes.view, block, changed) != 0) return true;
  }
  return false;
}

// `bytes` as the batch file gets them, in `safe`: the runs between the codes
// that `changed` marks as they are, each marked "%" twice, any other marked
// code as a blank.
template <typename Changed>
void madeSafe(PaddedPart bytes, Changed changed, Text& safe) {
  const std::string_view view = bytes.view;
  safe.clear();
  std::size_t from = 0;
  for (std::size_t block = 0; block < view.size(); block += 64) {
    for (std::uint64_t marked = changedFrom(view, block, changed); marked != 0; marked &= marked - 1) {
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
// codes, looked at in one block.
PaddedPart nameInBatch(PaddedPart name, Text& safe) {
  if ((markBits(percents(codesAt(name.view.data()))) & firstBits(name.view.size())) == 0) return name;
  batchSafeName(name, safe);
  return {safe.view()};
}

PaddedPart descriptionInBatch(PaddedPart description, Text& safe) {
  if (!anyChanged(description, changedInDescription)) return description;
  batchSafeDescription(description, safe);
  return {safe.view()};
}

// The name, filled with blanks to the description's column, and the text.
void printScreenLine(RunContext& run, std::string_view name, std::string_view text) {
  constexpr std::string_view kColumnOfBlanks = "              ";
  static_assert(kColumnOfBlanks.size() == kNameColumn);
  run.console.printText({name, name.size() < kNameColumn ? kColumnOfBlanks.substr(name.size()) : " ", text});
  run.console.endLine();
}

// The same for an entry: its plain name, at most twelve codes, and the blanks
// after it as one piece of fixed length, made in one move of sixteen codes
// whatever the name's length.
void printScreenLine(RunContext& run, const ListingEntry& entry) {
  constexpr CodeBlock kPlaces = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
  const std::string_view name = entry.fileName.view;
  const auto inName = static_cast<CodeBlock>(kPlaces < static_cast<unsigned char>(name.size()));
  const CodeBlock shown = (codesAt(name.data()) & inName) | (' ' & ~inName);
  std::array<char, sizeof(CodeBlock) + kSlack> head;
  head.fill(' ');
  std::memcpy(head.data(), &shown, sizeof shown);
  run.console.printLine({PaddedPart{std::string_view(head.data(), kNameColumn)}, entry.description});
}

// The words of a line of up to 64 codes after the first, joined by single
// blanks, taken as bits: where they stand apart by single blanks, as on
// nearly every line of a listing, they are a piece of the line as it stands;
// else the pieces between longer runs of blanks are put together in
// `joined`. Nothing for a longer line.
std::optional<std::string_view> wordsAfterFirst(PaddedPart line, Text& joined) {
  const std::string_view codes = line.view;
  if (codes.empty() || codes.size() > 64) return std::nullopt;
  const std::uint64_t blank = bitsOf64(codes.data(), [](CodeBlock block) { return block == ' '; });
  const std::uint64_t word = ~blank & firstBits(codes.size());
  if (word == 0) return std::nullopt;
  const int firstStart = std::countr_zero(word);
  const int firstEnd = firstStart + std::countr_one(word >> firstStart);
  const std::uint64_t rest = firstEnd == 64 ? 0 : word & (~std::uint64_t{0} << firstEnd);
  if (rest == 0) return std::string_view();
  const auto from = static_cast<std::size_t>(std::countr_zero(rest));
  const auto to = static_cast<std::size_t>(64 - std::countl_zero(rest));
  // The blanks that follow a blank, between the words: those the joining
  // leaves out.
  const std::uint64_t between = blank & ~firstBits(from) & firstBits(to);
  const std::uint64_t extra = between & (between << 1);
  if (extra == 0) return codes.substr(from, to - from);
  joined.clear();
  const std::uint64_t kept = (rest | between) & ~extra;
  for (std::uint64_t starts = kept & ~(kept << 1); starts != 0; starts &= starts - 1) {
    const int start = std::countr_zero(starts);
    const int length = std::countr_one(kept >> start);
    joined.append(PaddedPart{codes.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(length))});
  }
  return joined.view();
}

std::size_t pieceSize(PaddedPart piece) { return piece.view.size(); }
std::size_t pieceSize(const Text& piece) { return piece.size(); }
template <std::size_t N>
std::size_t pieceSize(const char (&)[N]) {
  return N - 1;
}

// A batch line is a text, so it holds at most the longest text.
template <typename... Pieces>
void writeBatchLine(RunContext& run, Int16 batchFile, const Pieces&... pieces) {
  const std::size_t size = (pieceSize(pieces) + ...);
  if (size > Text::kMaxLength) raise(Error::IllegalFunctionCall);
  run.files.writeLine(batchFile, pieces...);
}

}  // namespace

// The host's rule for a plain name (platform::isPlainName), taken sixteen codes
// at once from the word's storage, which reaches past its end: a loop over the
// codes of names of every length would be guessed wrong at nearly every name.
bool isPlainFileName(const Text& word) {
  constexpr std::size_t kLongest = 12;  // eight, a full stop, three
  const std::size_t size = word.size();
  if (size == 0 || size > kLongest) return false;
  const CodeBlock codes = codesAt(word.view().data());
  // Control codes and the blank; " * + , / : ; < = > ? [ \ ] |, most of
  // them in runs of neighbouring codes.
  const auto within = [&](unsigned char first, unsigned char last) {
    return static_cast<CodeBlock>(codes - first) <= static_cast<unsigned char>(last - first);
  };
  const MarkBlock reserved = (codes <= ' ') | (codes == '"') | within('*', ',') | (codes == '/') | within(':', '?') |
                             within('[', ']') | (codes == '|');
  const std::uint64_t inWord = (std::uint64_t{1} << size) - 1;
  if ((markBits(reserved) & inWord) != 0) return false;
  const std::uint64_t stops = markBits(codes == '.') & inWord;
  if (stops == 0) return size <= 8;
  // One full stop, after one to eight codes and before one to three.
  const auto stop = static_cast<std::size_t>(std::countr_zero(stops));
  return (stops & (stops - 1)) == 0 && stop >= 1 && stop <= 8 && size - stop - 1 >= 1 && size - stop - 1 <= 3;
}

void batchSafeName(PaddedPart fileName, Text& safe) { madeSafe(fileName, percents, safe); }

void batchSafeDescription(PaddedPart description, Text& safe) { madeSafe(description, changedInDescription, safe); }

EntryWriter::FixedPiece::FixedPiece(std::initializer_list<std::string_view> parts) {
  for (const std::string_view part : parts) size_ += part.size();
  withTextMemory([&] { bytes_.resize(size_ + kSlack); });
  char* at = bytes_.data();
  for (const std::string_view part : parts) at = std::copy(part.begin(), part.end(), at);
}

EntryWriter::EntryWriter(const Settings& settings, WordTable& words)
    : settings_(settings),
      words_(words),
      noDescription_("No description given"),
      copyHead_({"Copy ", settings.uploadDir.view()}),
      copyMiddle_({" ", settings.downloadDir.view()}),
      hatchHead_({settings.hatchProgram.view(), settings.hatchConfigArg.view(), settings.areaArg.view(), " /f"}),
      deleteHead_({"DEL ", settings.uploadDir.view()}) {}

// Words 2 to the last, each followed by a blank, then trimmed at the right
// end and cut to `descriptionLength`: since no word holds a blank and only the
// last can be empty, that is the non-empty words joined by single blanks, as
// far as the cut. Most lines hold them so already; those of a line of more
// than 64 codes are put together word by word. Either way in storage kept
// from line to line.
PaddedPart EntryWriter::describe(Int16 wordCount) {
  if (wordCount == Int16(1)) return {noDescription_.view()};
  std::string_view joined;
  if (const auto fromLine = wordsAfterFirst(line_.part(), joining_)) {
    joined = *fromLine;
  } else {
    joining_.clear();
    for (int word = 2; word <= wordCount.value(); ++word) {
      const Text& text = words_[word];
      if (text.empty()) continue;
      if (!joining_.empty()) joining_.append(' ');
      joining_.append(text.part());
    }
    joined = joining_.view();
  }
  if (static_cast<long>(joined.size()) > settings_.descriptionLength.value()) {
    if (settings_.descriptionLength < Int16(0)) raise(Error::IllegalFunctionCall);
    joined = joined.substr(0, static_cast<std::size_t>(settings_.descriptionLength.value()));
  }
  return {joined};
}

void EntryWriter::writeEntryCommands(RunContext& run, Text& line, Int16 batchFile) {
  checkBreak(run, QuildStatement::SplitEntry);
  // The line as it was read, for the description: the split empties it.
  line_.assign(line.part());
  Int16 wordCount;
  splitWords(run, line, wordCount, words_);
  checkBreak(run, QuildStatement::CheckFileName);
  if (wordCount == Int16(0)) return;
  const Text& word = words_[1];
  // The listing's own name is no upload: its three lines would copy the
  // listing over the download area's own and hatch it.
  if (!isPlainFileName(word) || platform::sameIgnoringCase(word.view(), settings_.listName.view())) {
    if (!word.empty()) printScreenLine(run, word.view(), "Skipped: not a plain file name");
    return;
  }
  checkBreak(run, QuildStatement::Describe);
  ListingEntry entry{{word.view()}, describe(wordCount)};
  checkBreak(run, QuildStatement::ShowEntry);
  printScreenLine(run, entry);

  checkBreak(run, QuildStatement::WriteCopyLine);
  const PaddedPart name = nameInBatch(entry.fileName, safeName_);
  const PaddedPart description = descriptionInBatch(entry.description, safeDescription_);
  writeBatchLine(run, batchFile, copyHead_.part(), name, copyMiddle_.part(), name, " > NUL");
  checkBreak(run, QuildStatement::WriteHatchLine);
  writeBatchLine(run, batchFile, hatchHead_.part(), name, " /d", description, settings_.logArg);
  checkBreak(run, QuildStatement::WriteDeleteLine);
  writeBatchLine(run, batchFile, deleteHead_.part(), name);
}

}  // namespace quild
