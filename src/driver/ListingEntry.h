#pragma once

#include <string>

#include "driver/Settings.h"
#include "process/RunContext.h"
#include "text/WordSplitter.h"

namespace quild {

// One line of the upload listing: the file's name and its description.
struct ListingEntry {
  Text fileName;
  Text description;
};

// One to eight characters, optionally a full stop and one to three more; no
// control character, blank or character that DOS reserves in names.
bool isPlainFileName(const Text& word);

// What goes into the batch file: per-cent signs doubled so that the
// interpreter takes none as a parameter; in a description also < > | and
// control codes (but the tab) made blanks, so that no part of it redirects,
// pipes, starts a command line of its own or reaches the Hatch program as a
// control code.
Text batchSafeName(const Text& fileName);
Text batchSafeDescription(const Text& description);

// Turns listing lines into screen lines and batch lines. Made once for the
// listing, it joins the parts of the batch lines that are the same for every
// entry once, and keeps the storage of the entry it rebuilds for every line.
class EntryWriter {
 public:
  EntryWriter(const Settings& settings, WordTable& words);

  // One line: its screen line and three batch lines; a line that names no
  // plain file shows why and writes nothing. Empties `line`.
  void writeEntryCommands(RunContext& run, Text& line, Int16 batchFile);

 private:
  void describe(Int16 wordCount);

  const Settings& settings_;
  WordTable& words_;
  ListingEntry entry_;
  std::string joining_;      // where the description is put together
  std::string copyHead_;     // "Copy " and the upload folder
  std::string copyMiddle_;   // " " and the download folder
  std::string hatchHead_;    // the Hatch program, its first two arguments, " /f"
  std::string deleteHead_;   // "DEL " and the upload folder
};

}  // namespace quild
