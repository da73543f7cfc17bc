#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace quild::fileecho {

// How urgently the mailer is to send what is queued for a link.
enum class Flavour : std::uint8_t { Normal, Crash, Hold, Direct, Immediate };

// "normal", "crash", "hold", "direct" or "immediate", in any letter case.
std::optional<Flavour> parseFlavour(std::string_view word);

// Its keyword, in lower case: "normal", "crash", ...
std::string_view flavourName(Flavour flavour);

// The extension of the link's reference (flow) file: ".flo", ".clo", ".hlo",
// ".dlo" or ".ilo".
std::string_view flowExtension(Flavour flavour);

}  // namespace quild::fileecho
