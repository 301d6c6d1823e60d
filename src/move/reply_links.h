// The reply links of a board's messages in their JAM base.
//
// Hudson links a message to the one it replies to (PrevReply) and to a reply
// to it (NextReply), by Hudson message number; JAM links a message to its
// original (ReplyTo), its first reply (Reply1st) and the next reply to the
// same original (ReplyNext), by the new numbers. A message's original is the
// one its PrevReply names, else one whose NextReply names it; it must have
// been moved in the same line and stand before it (replies come after what
// they answer, which also keeps every thread free of loops). Replies to one
// original follow one another in number order. Links to messages that were
// not moved are dropped.
#pragma once

#include <cstdint>
#include <vector>

#include "formats/hudson/hudson_reader.h"

namespace tolvex {

/// A moved message's Hudson number and links, in the order of the move.
struct HudsonLinks {
  std::uint16_t number = 0;
  std::uint16_t prevReply = 0;
  std::uint16_t nextReply = 0;
};

struct JamReplyLinks {
  std::uint32_t replyTo = 0;
  std::uint32_t reply1st = 0;
  std::uint32_t replyNext = 0;
};

/// The numbers and links of messages a line moves, in its order.
std::vector<HudsonLinks> hudsonLinksOf(const std::vector<HudsonMessageEntry>& moved);

/// The JAM links of messages moved in one line, the first numbered
/// `firstNumber` and the rest on from it.
std::vector<JamReplyLinks> jamReplyLinks(const std::vector<HudsonLinks>& moved,
                                         std::uint32_t firstNumber);

}  // namespace tolvex
