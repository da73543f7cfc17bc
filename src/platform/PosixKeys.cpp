/*
 * Passes keyboard calls to the process-wide Keyboard and keeps no state here, so every PosixKeys
 * object acts on the same keyboard.
 */
#include "platform/PosixKeys.h"

#include <chrono>
#include <thread>

#include "platform/Keyboard.h"
#include "platform/StandardInput.h"

namespace quild::platform {

void PosixKeys::takeKeyboard() { Keyboard::instance().take(); }

void PosixKeys::releaseKeyboard() { Keyboard::instance().release(); }

const std::atomic<unsigned>& PosixKeys::keyRequests() { return Keyboard::instance().requests(); }

unsigned PosixKeys::takeKeyRequests() { return Keyboard::instance().takeRequests(); }

void PosixKeys::discardTypedKeys() { Keyboard::instance().discardTypedKeys(); }

bool PosixKeys::waitForKey() { return Keyboard::instance().waitForKey(); }

void PosixKeys::idlePause() { std::this_thread::sleep_for(std::chrono::milliseconds(200)); }

// The qualifier selects the free function; without it the call would find this member and recurse
// without end.
std::optional<std::string> PosixKeys::readInputLine() { return platform::readInputLine(); }

}  // namespace quild::platform
