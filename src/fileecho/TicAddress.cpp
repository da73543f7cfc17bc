/*
 * Splits an address from a TIC into its FidoNet part and an optional domain, leaving the numbers
 * to parseFtnAddress.
 */
#include "fileecho/TicAddress.h"

namespace quild::fileecho {

namespace {

bool isDomainCode(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' || c == '.';
}

bool isDomain(std::string_view text) {
  // So "2:250/1@" is refused, not taken as an address without a domain.
  if (text.empty()) return false;
  for (const char c : text) {
    if (!isDomainCode(c)) return false;
  }
  return true;
}

std::optional<TicAddress> inDomain(std::string_view address, std::string_view domain) {
  if (!isDomain(domain)) return std::nullopt;
  const auto read = parseFtnAddress(address);
  if (!read) return std::nullopt;
  return TicAddress{*read, std::string(domain)};
}

}  // namespace

std::optional<TicAddress> parseTicAddress(std::string_view text) {
  // Before '#' stands the domain, before '@' the address. Neither sign is a domain character, so
  // "a@b#2:250/1" fails on its domain "a@b".
  if (const auto hash = text.find('#'); hash != std::string_view::npos) {
    return inDomain(text.substr(hash + 1), text.substr(0, hash));
  }
  if (const auto at = text.find('@'); at != std::string_view::npos) {
    return inDomain(text.substr(0, at), text.substr(at + 1));
  }
  const auto read = parseFtnAddress(text);
  if (!read) return std::nullopt;
  return TicAddress{*read, {}};
}

}  // namespace quild::fileecho
