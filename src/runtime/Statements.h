#pragma once

#include <cstdint>

namespace quild {

// The statements of the program's two modules, with their numbers: each one
// begins with `checkBreak`, and a failure report names the statement that was
// running by the address its number gives. No statement carries a line
// number, so every report names line 0. A statement keeps its number for
// good, so that one failure always shows one address: the numbers follow the
// order in which the statements were written, which is not always the order
// of the code (the batch folder's hold, the checks of the board and the look at
// the upload folder came later).

// Module QUILD: the run sequence from 1, the control-file reader from 20, the
// listing translation from 40.
enum class QuildStatement : std::uint16_t {
  // the run sequence
  Banner = 1,
  ReadControlFile = 2,
  ProbeListing = 3,
  HoldBatchFolder = 12,
  CheckBoard = 13,
  NoteUploads = 14,
  CheckListingLine = 15,
  OpenFiles = 4,
  WriteHeaderLine = 5,
  ReadListingLine = 6,
  WriteLastLine = 7,
  CloseFiles = 8,
  RunBatchFile = 9,
  RemoveBatchFile = 10,
  EndRun = 11,
  // the control-file reader
  NameControlFile = 20,
  ProbeControlFile = 21,
  OpenControlFile = 22,
  ReadControlLine = 23,
  SkipComment = 24,
  SkipOneWord = 25,
  StoreSetting = 26,
  CloseControlFile = 27,
  // the listing translation
  SplitEntry = 40,
  CheckFileName = 41,
  Describe = 42,
  ShowEntry = 43,
  WriteCopyLine = 44,
  WriteHatchLine = 45,
  WriteDeleteLine = 46,
};

// Module PARSER, the word splitter.
enum class ParserStatement : std::uint16_t {
  TakeLine = 1,
  OpenSlot = 2,
  EmptyLine = 3,
};

}  // namespace quild
