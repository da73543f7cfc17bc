/*
 * Supplies a RedirectedOutput as the terminal's sink, whatever the host.
 */
#include "text/Screen.h"

#include "text/RedirectedOutput.h"

namespace quild {

std::unique_ptr<ConsoleSink> Screen::onTerminal(platform::Host&) { return std::make_unique<RedirectedOutput>(); }

}  // namespace quild
