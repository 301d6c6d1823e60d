// The FLAGS kludge's options as JAM header bits.
//
// FLAGS carries a message's options as three-letter words apart by white
// space ("DIR KFS HUB"). Those JAM has an attribute bit for set that bit and
// leave the kludge: PVT, HLD, CRA, K/S, SNT, RCV, A/S, DIR, ZON (through a
// zone gate, JAM's gateway bit), FIL, FRQ, IMM, KFS, TFS, LOK, RRQ, CFM and
// FPU. SNT on a message still waiting to be sent stays an option, so that the
// message stays waiting. The rest (HUB, XMA, HIR, COV, SIG, LET, FAX and any
// other) stay in FLAGS.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tolvex {

struct FlagsOptions {
  /// The JAM attribute bits the options set.
  std::uint32_t attributes = 0;
  /// The options without a bit, in their order, one blank apart.
  std::string rest;
};

/// The options of a FLAGS kludge's value, of a message that is or is not
/// still waiting to be sent.
FlagsOptions readFlagsOptions(std::string_view value, bool waitingToBeSent);

}  // namespace tolvex
