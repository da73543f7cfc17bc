/*
 * Reads and writes FidoNet addresses. The parser works on a view that each helper shortens from
 * the front once it has matched, so the numbers and signs must be taken in their written order,
 * and text left at the end means refusal.
 */
#include "fileecho/FtnAddress.h"

namespace quild::fileecho {

namespace {

// The decimal number at the start of `text`, from `low` to `high`, taken off
// the front; nothing when there is no digit or it is out of range.
std::optional<std::uint16_t> takeNumber(std::string_view& text, std::uint32_t low, std::uint32_t high) {
  std::size_t length = 0;
  std::uint32_t value = 0;
  while (length < text.size() && text[length] >= '0' && text[length] <= '9') {
    value = value * 10 + static_cast<std::uint32_t>(text[length] - '0');
    // Checked at each digit, so a long run of digits is refused before `value` can overflow its 32
    // bits.
    if (value > high) return std::nullopt;
    ++length;
  }
  if (length == 0 || value < low) return std::nullopt;
  text.remove_prefix(length);
  return static_cast<std::uint16_t>(value);
}

bool takeSign(std::string_view& text, char sign) {
  if (text.empty() || text.front() != sign) return false;
  text.remove_prefix(1);
  return true;
}

}  // namespace

std::optional<FtnAddress> parseFtnAddress(std::string_view text) {
  const auto zone = takeNumber(text, 1, 32767);
  if (!zone || !takeSign(text, ':')) return std::nullopt;
  const auto net = takeNumber(text, 0, 65535);
  if (!net || !takeSign(text, '/')) return std::nullopt;
  const auto node = takeNumber(text, 0, 65535);
  if (!node) return std::nullopt;
  FtnAddress address{*zone, *net, *node, 0};
  if (takeSign(text, '.')) {
    const auto point = takeNumber(text, 0, 65535);
    if (!point) return std::nullopt;
    address.point = *point;
  }
  // Refuses trailing text, such as the "x" of "2:250/1x".
  if (!text.empty()) return std::nullopt;
  return address;
}

std::string formatFtnAddress(const FtnAddress& address) {
  std::string text = std::to_string(address.zone) + ':' + std::to_string(address.net) + '/' +
                     std::to_string(address.node);
  // "2:250/1.0" is read as point 0 and so comes back as "2:250/1".
  if (address.point != 0) text += '.' + std::to_string(address.point);
  return text;
}

}  // namespace quild::fileecho
