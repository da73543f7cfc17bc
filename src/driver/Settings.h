#pragma once

#include "runtime/Int16.h"
#include "runtime/Text.h"

namespace quild {

// The ten values of the control file. The three non-empty ones get their
// starting values once the control file has been found.
struct Settings {
  Text listName;
  Text uploadDir;
  Text downloadDir;
  Int16 descriptionLength;
  Text batchName;
  Text hatchProgram;
  Text hatchConfigArg;
  Text headerLine;
  Text areaArg;
  Text logArg;
};

}  // namespace quild
