/*
 * Reads an address from its end inwards: the full form cuts off the domain, then the point, and
 * hands what is left to the node form, which splits it at the colon and the slash and has each
 * number checked. One part that fails refuses the whole text. Writing drops a point of 0, so
 * "2:5/1.0" comes back as "2:5/1".
 */
#include "move/ftn_address.h"

#include <charconv>

namespace tolvex {

namespace {

bool isDomainByte(char byte) {
  return (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') ||
         (byte >= '0' && byte <= '9') || byte == '.' || byte == '-' || byte == '_';
}

}  // namespace

std::optional<unsigned> readAddressNumber(std::string_view text) {
  unsigned value = 0;
  // No sign or blank is accepted, and the end must be reached, so "12a" is refused; leading zeros
  // pass, "007" being 7.
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || text.empty() || value > 65535) {
    return std::nullopt;
  }
  return value;
}

std::optional<FtnAddress> readNodeAddress(std::string_view text) {
  const std::size_t colon = text.find(':');
  const std::size_t slash = text.find('/');
  if (colon == std::string_view::npos || slash == std::string_view::npos || slash < colon) {
    return std::nullopt;
  }
  const auto zone = readAddressNumber(text.substr(0, colon));
  const auto net = readAddressNumber(text.substr(colon + 1, slash - colon - 1));
  // A second slash stays in the node's text and fails there, as in "2:5/1/3".
  const auto node = readAddressNumber(text.substr(slash + 1));
  if (!zone || !net || !node) return std::nullopt;
  return FtnAddress{*zone, *net, *node, 0, {}};
}

std::optional<FtnAddress> readFullAddress(std::string_view text) {
  std::string_view domain;
  // The domain goes first because it may hold dots, which the search for the point would otherwise
  // take for its own.
  if (const std::size_t at = text.find('@'); at != std::string_view::npos) {
    domain = text.substr(at + 1);
    text = text.substr(0, at);
    if (domain.empty()) return std::nullopt;
    for (const char byte : domain) {
      if (!isDomainByte(byte)) return std::nullopt;
    }
  }
  // Starting at 0 lets an address without a point pass the check below; a dot with nothing after
  // it leaves no value and is refused.
  std::optional<unsigned> point = 0;
  const std::size_t slash = text.find('/');
  if (const std::size_t dot = text.find('.', slash == std::string_view::npos ? 0 : slash);
      dot != std::string_view::npos) {
    point = readAddressNumber(text.substr(dot + 1));
    text = text.substr(0, dot);
  }
  std::optional<FtnAddress> address = readNodeAddress(text);
  if (!address || !point) return std::nullopt;
  address->point = *point;
  address->domain = std::string(domain);
  return address;
}

std::string ftnAddressText(const FtnAddress& address) {
  std::string text = std::to_string(address.zone) + ":" + std::to_string(address.net) + "/" +
                     std::to_string(address.node);
  if (address.point != 0) text += "." + std::to_string(address.point);
  if (!address.domain.empty()) text += "@" + address.domain;
  return text;
}

}  // namespace tolvex
