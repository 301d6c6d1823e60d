// FTN addresses as messages write them: "zone:net/node" in INTL, and
// "zone:net/node[.point][@domain]" in MSGID and the origin line, which is
// also how the JAM address subfields hold them.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tolvex {

struct FtnAddress {
  unsigned zone = 0;
  unsigned net = 0;
  unsigned node = 0;
  /// 0: the node itself.
  unsigned point = 0;
  /// Empty when the address names none.
  std::string domain;

  /// Whether both name the same net and node.
  bool sameNetNode(const FtnAddress& other) const { return net == other.net && node == other.node; }
};

/// One number of an address (a zone, net, node or point): decimal digits, 0
/// to 65535.
std::optional<unsigned> readAddressNumber(std::string_view text);

/// "zone:net/node", each number 0 to 65535; nothing when the text is not
/// exactly that.
std::optional<FtnAddress> readNodeAddress(std::string_view text);

/// "zone:net/node", then ".point" and "@domain" (letters, digits, ".", "-"
/// and "_") where given; nothing when the text is not exactly that.
std::optional<FtnAddress> readFullAddress(std::string_view text);

/// The address as the JAM subfields write it: the point only when it is not
/// 0, the domain when there is one.
std::string ftnAddressText(const FtnAddress& address);

}  // namespace tolvex
