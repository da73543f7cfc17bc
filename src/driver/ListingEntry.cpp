#include "driver/ListingEntry.h"

#include <string>
#include <string_view>

#include "process/Termination.h"

namespace quild {

namespace {

constexpr Location at(std::uint16_t statement) { return {Module::Quild, statement}; }
constexpr std::string_view kReserved = "\"*+,./:;<=>?[\\]|";
constexpr Int16 kNameColumn(14);

bool plainPart(std::string_view part, std::size_t longest) {
  if (part.empty() || part.size() > longest) return false;
  for (const char c : part) {
    if (static_cast<unsigned char>(c) <= 0x20 || kReserved.find(c) != std::string_view::npos) return false;
  }
  return true;
}

Text doubledPercents(const Text& text, bool blankSpecials) {
  Text safe;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = static_cast<char>(text.at(i));
    if (c == '%') {
      safe.append("%%");
    } else if (blankSpecials && (c == '<' || c == '>' || c == '|' || c == '\r' || c == '\n')) {
      safe.append(' ');
    } else {
      safe.append(c);
    }
  }
  return safe;
}

Text descriptionOf(const WordTable& words, Int16 wordCount, Int16 descriptionLength) {
  if (wordCount == Int16(1)) return "No description given";
  Text description;
  for (Int16 word(2); word <= wordCount; ++word) {
    description.append(words[word.value()]);
    description.append(' ');
  }
  description = trimRight(description);
  if (description.length() > descriptionLength) description = leftPart(description, descriptionLength);
  return description;
}

Text screenFill(const Text& name) {
  const Int16 length = name.length();
  return blanks(length < kNameColumn ? kNameColumn - length : Int16(1));
}

// The name, filled with blanks to the description's column, and the text.
void printScreenLine(RunContext& run, const Text& name, std::string_view text) {
  std::string line(name.view());
  line.append(screenFill(name).view());
  line.append(text);
  run.console.printText(line);
  run.console.endLine();
}

}  // namespace

bool isPlainFileName(const Text& word) {
  const std::string_view name = word.view();
  const auto dot = name.find('.');
  if (dot == std::string_view::npos) return plainPart(name, 8);
  return plainPart(name.substr(0, dot), 8) && plainPart(name.substr(dot + 1), 3);
}

Text batchSafeName(const Text& fileName) { return doubledPercents(fileName, false); }

Text batchSafeDescription(const Text& description) { return doubledPercents(description, true); }

void writeEntryCommands(RunContext& run, const Settings& settings, WordTable& words, Text& line,
                        Int16 batchFile) {
  checkBreak(run, at(40));
  Int16 wordCount;
  splitWords(run, line, wordCount, words);
  checkBreak(run, at(41));
  if (wordCount == Int16(0)) return;
  const Text& word = words[1];
  if (!isPlainFileName(word)) {
    if (!word.empty()) printScreenLine(run, word, "Skipped: not a plain file name");
    return;
  }
  checkBreak(run, at(42));
  const ListingEntry entry{word, descriptionOf(words, wordCount, settings.descriptionLength)};
  checkBreak(run, at(43));
  printScreenLine(run, entry.fileName, entry.description.view());

  checkBreak(run, at(44));
  const Text name = batchSafeName(entry.fileName);
  const Text description = batchSafeDescription(entry.description);
  Text copy = concat("Copy ", settings.uploadDir);
  for (const Text& piece : {name, Text(" "), settings.downloadDir, name, Text(" > NUL")}) copy.append(piece);
  run.files.writeLine(batchFile, copy);
  checkBreak(run, at(45));
  Text hatch = settings.hatchProgram;
  for (const Text& piece : {settings.hatchConfigArg, settings.areaArg, Text(" /f"), name, Text(" /d"), description,
                            settings.logArg}) {
    hatch.append(piece);
  }
  run.files.writeLine(batchFile, hatch);
  checkBreak(run, at(46));
  run.files.writeLine(batchFile, concat(concat("DEL ", settings.uploadDir), name));
}

}  // namespace quild
