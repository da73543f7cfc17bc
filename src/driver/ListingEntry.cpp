#include "driver/ListingEntry.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <string_view>

#include "process/Termination.h"
#include "text/ShortCopy.h"

namespace quild {

namespace {

constexpr Location at(std::uint16_t statement) { return {Module::Quild, statement}; }
constexpr std::size_t kNameColumn = 14;

// What the batch file gets instead of a code: 1 for "%" (written twice), 2 for
// a code of a description written as a blank, 0 for the others.
constexpr std::array<unsigned char, 256> kInBatch = [] {
  std::array<unsigned char, 256> table{};
  table['%'] = 1;
  for (const unsigned char c : {'<', '>', '|'}) table[c] = 2;
  // Control codes would reach the Hatch program's arguments, and a CR or LF
  // would end the command line; only the tab is an ordinary blank there.
  for (unsigned char c = 0; c < 0x20; ++c) {
    if (c != '\t') table[c] = 2;
  }
  table[0x7f] = 2;
  return table;
}();

// Whether any code of `bytes` is written otherwise in the batch file.
bool changedInBatch(std::string_view bytes, bool blankSpecials) {
  const unsigned char changes = blankSpecials ? 3 : 1;
  for (const char c : bytes) {
    if ((kInBatch[static_cast<unsigned char>(c)] & changes) != 0) return true;
  }
  return false;
}

Text doubledPercents(const Text& text, bool blankSpecials) {
  const std::string_view bytes = text.view();
  std::string safe;
  withTextMemory([&] {
    safe.reserve(bytes.size() + static_cast<std::size_t>(std::count(bytes.begin(), bytes.end(), '%')));
  });
  std::size_t from = 0;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const unsigned char change = kInBatch[static_cast<unsigned char>(bytes[i])];
    if (change == 0 || (change == 2 && !blankSpecials)) continue;
    safe.append(bytes.substr(from, i - from));
    safe.append(change == 1 ? "%%" : " ");
    from = i + 1;
  }
  safe.append(bytes.substr(from));
  // Each doubled "%" makes it one longer, and a text has a longest.
  return Text(std::move(safe));
}

// The name, filled with blanks to the description's column, and the text.
void printScreenLine(RunContext& run, const Text& name, std::string_view text) {
  if (name.size() < kNameColumn) {
    // Name and blanks as one piece of fixed length.
    std::array<char, kNameColumn> head;
    head.fill(' ');
    std::memcpy(head.data(), name.view().data(), name.size());
    run.console.printText({std::string_view(head.data(), head.size()), text});
  } else {
    run.console.printText({name.view(), " ", text});
  }
  run.console.endLine();
}

// A batch line is a text, so it holds at most the longest text.
template <typename... Pieces>
void writeBatchLine(RunContext& run, Int16 batchFile, const Pieces&... pieces) {
  const std::size_t size = (std::string_view(pieces).size() + ...);
  if (size > Text::kMaxLength) raise(Error::IllegalFunctionCall);
  run.files.writeLine(batchFile, pieces...);
}

}  // namespace

bool isPlainFileName(const Text& word) { return platform::isPlainName(word.view()); }

Text batchSafeName(const Text& fileName) { return doubledPercents(fileName, false); }

Text batchSafeDescription(const Text& description) { return doubledPercents(description, true); }

EntryWriter::EntryWriter(const Settings& settings, WordTable& words) : settings_(settings), words_(words) {
  withTextMemory([&] {
    copyHead_ = "Copy " + settings.uploadDir.bytes();
    copyMiddle_ = " " + settings.downloadDir.bytes();
    hatchHead_ = settings.hatchProgram.bytes() + settings.hatchConfigArg.bytes() + settings.areaArg.bytes() + " /f";
    deleteHead_ = "DEL " + settings.uploadDir.bytes();
  });
}

// Words 2 to the last, each followed by a blank, then trimmed at the right
// end and cut to `descriptionLength`: since no word holds a blank and only the
// last can be empty, that is the non-empty words joined by single blanks, as
// far as the cut.
void EntryWriter::describe(Int16 wordCount) {
  if (wordCount == Int16(1)) return entry_.description.assign("No description given");
  const int last = wordCount.value();
  std::size_t joined = 0;
  for (int word = 2; word <= last; ++word) {
    if (const std::size_t size = words_[word].size(); size > 0) joined += (joined > 0 ? 1 : 0) + size;
  }
  if (static_cast<long>(joined) > settings_.descriptionLength.value()) {
    if (settings_.descriptionLength < Int16(0)) raise(Error::IllegalFunctionCall);
    joined = static_cast<std::size_t>(settings_.descriptionLength.value());
  }
  // The words and their blanks go into storage kept from line to line, which
  // only ever grows.
  if (joining_.size() < joined) withTextMemory([&] { joining_.resize(joined); });
  std::size_t at = 0;
  for (int word = 2; word <= last && at < joined; ++word) {
    const std::string_view text = words_[word].view();
    if (text.empty()) continue;
    if (at > 0) joining_[at++] = ' ';
    const std::string_view part = text.substr(0, joined - at);
    copyShort(joining_.data() + at, part);
    at += part.size();
  }
  entry_.description.assign(std::string_view(joining_).substr(0, joined));
}

void EntryWriter::writeEntryCommands(RunContext& run, Text& line, Int16 batchFile) {
  checkBreak(run, at(40));
  Int16 wordCount;
  splitWords(run, line, wordCount, words_);
  checkBreak(run, at(41));
  if (wordCount == Int16(0)) return;
  const Text& word = words_[1];
  // The listing's own name is no upload: its three lines would copy the
  // listing over the download area's own and hatch it.
  if (!isPlainFileName(word) || platform::sameIgnoringCase(word.view(), settings_.listName.view())) {
    if (!word.empty()) printScreenLine(run, word, "Skipped: not a plain file name");
    return;
  }
  checkBreak(run, at(42));
  entry_.fileName = word;
  describe(wordCount);
  checkBreak(run, at(43));
  printScreenLine(run, entry_.fileName, entry_.description.view());

  checkBreak(run, at(44));
  // Most names and descriptions go into the batch file as they are.
  Text safeName;
  Text safeDescription;
  const std::string_view name = changedInBatch(entry_.fileName.view(), false)
                                    ? (safeName = batchSafeName(entry_.fileName)).view()
                                    : entry_.fileName.view();
  const std::string_view description = changedInBatch(entry_.description.view(), true)
                                           ? (safeDescription = batchSafeDescription(entry_.description)).view()
                                           : entry_.description.view();
  writeBatchLine(run, batchFile, copyHead_, name, copyMiddle_, name, " > NUL");
  checkBreak(run, at(45));
  writeBatchLine(run, batchFile, hatchHead_, name, " /d", description, settings_.logArg.view());
  checkBreak(run, at(46));
  writeBatchLine(run, batchFile, deleteHead_, name);
}

}  // namespace quild
