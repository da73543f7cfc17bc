#pragma once

#include <memory>

#include "platform/Host.h"
#include "text/ConsoleSink.h"

namespace quild {

// Console text on the terminal's screen.
class Screen {
 public:
  static std::unique_ptr<ConsoleSink> onTerminal(platform::Host& host);
};

}  // namespace quild
