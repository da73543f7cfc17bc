#pragma once

#include <optional>
#include <string_view>

#include "driver/Settings.h"
#include "runtime/RunContext.h"
#include "runtime/WordSplitter.h"

namespace quild {

// One line of the upload listing: the file's name and its description, as
// parts of the texts that hold them.
struct ListingEntry {
  PaddedPart fileName;
  PaddedPart description;
};

// One to eight characters, optionally a full stop and one to three more; no
// control character, blank or character that DOS reserves in names.
bool isPlainFileName(const Text& word);

// Whether a listing line whose first word is `word` names an upload: a plain
// file name, and not the listing's own (its lines would copy the listing
// over the download area's own and hatch it).
bool namesUpload(const Text& word, const Settings& settings);

// What goes into the batch file, into `safe`: per-cent signs doubled so that
// the interpreter takes none as a parameter; in a description also < > | and
// control codes (but the tab) made blanks, so that no part of it redirects,
// pipes, starts a command line of its own or reaches the Hatch program as a
// control code. Both lie in storage that reaches past their end.
void batchSafeName(PaddedPart fileName, Text& safe);
void batchSafeDescription(PaddedPart description, Text& safe);

// Turns listing lines into screen lines and batch lines. Made once for the
// listing, it joins the parts of the batch lines that are the same for every
// entry once, and keeps the storage it builds each entry in from line to line.
class EntryWriter {
 public:
  EntryWriter(const Settings& settings, WordTable& words);

  // One line: its screen line and three batch lines; a line that names no
  // plain file shows why and writes nothing. Empties `line`. The name of the
  // file whose lines it wrote, which stays until the next line; nothing for
  // a line it skipped.
  std::optional<std::string_view> writeEntryCommands(RunContext& run, Text& line, Int16 batchFile);

 private:
  PaddedPart describe(Int16 wordCount);
  void printScreenLine(RunContext& run, PaddedPart name, PaddedPart text);

  const Settings& settings_;
  WordTable& words_;
  const Text noDescription_;
  const Text skipped_;
  const Text blanks_;     // as many as the name's column is wide
  Text joining_;          // where the description is put together
  Text safeName_;         // the name and the description as the batch file
  Text safeDescription_;  // gets them, when that differs
  // A name and the blanks after it on the screen, and parts of every batch
  // line: the longest word with its blank, or settings joined, may be longer
  // than a text.
  PaddedBytes<kUnbounded> nameInColumn_;
  const PaddedBytes<kUnbounded> copyHead_;    // "Copy " and the upload folder
  const PaddedBytes<kUnbounded> copyMiddle_;  // " " and the download folder
  const PaddedBytes<kUnbounded> hatchHead_;   // the Hatch program, its first two arguments, " /f"
  const PaddedBytes<kUnbounded> deleteHead_;  // "DEL " and the upload folder
};

}  // namespace quild
