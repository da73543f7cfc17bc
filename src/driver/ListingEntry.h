#pragma once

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
// interpreter takes none as a parameter; in a description also < > | and line
// breaks made blanks, so that no part of it redirects, pipes or starts a
// command line of its own.
Text batchSafeName(const Text& fileName);
Text batchSafeDescription(const Text& description);

// Turns one listing line into its screen line and three batch lines; a line
// that names no plain file shows why and writes nothing. Empties `line`.
void writeEntryCommands(RunContext& run, const Settings& settings, WordTable& words, Text& line,
                        Int16 batchFile);

}  // namespace quild
