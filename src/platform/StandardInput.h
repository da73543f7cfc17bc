#pragma once

#include <optional>
#include <string>

namespace quild::platform {

// Lines and keys from this process's standard input. They are read a byte at
// a time, so that nothing beyond them is taken from what a program started
// next would read.

// The next line without its line end (LF or CR LF); nothing at the end of
// the input.
std::optional<std::string> readInputLine();

// Waits for one key: from a terminal without waiting for Enter, otherwise one
// byte; returns at once at the end of the input.
void waitForInputKey();

}  // namespace quild::platform
