#pragma once

#include <cstdio>
#include <cstdlib>

#include "process/Failure.h"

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

}  // namespace quild::fuzz
