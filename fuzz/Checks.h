#pragma once

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "runtime/Failure.h"

namespace quild::fuzz {

// A broken promise is a finding: libFuzzer keeps the input that broke it.
inline void promise(bool kept, const char* what) {
  if (kept) return;
  std::fprintf(stderr, "broken promise: %s\n", what);
  std::abort();
}

// The error number with which `action` stops the run; 0 when it does not.
template <typename Action>
int failureOf(Action&& action) {
  try {
    action();
  } catch (const Failure& failure) {
    return failure.number;
  }
  return 0;
}

// The maximal runs of non-blank characters of a line: its words, as the
// closed form of the word splitter has them.
inline std::vector<std::string_view> runsOfNonBlanks(std::string_view line) {
  std::vector<std::string_view> runs;
  std::size_t at = 0;
  while ((at = line.find_first_not_of(' ', at)) != std::string_view::npos) {
    const std::size_t end = std::min(line.find(' ', at), line.size());
    runs.push_back(line.substr(at, end - at));
    at = end;
  }
  return runs;
}

}  // namespace quild::fuzz
