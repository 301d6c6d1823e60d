// The messages of the sample setup's Hudson base: a few hundred, as a small
// node's base holds them after some months of mail.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "fixtures/hudson_base_builder.h"

namespace tolvex {

/// What a board of the sample holds.
enum class SampleBoardKind { netmail, badMail, dupes, personal, echomail, newsletter, local };

/// One Hudson board of the sample.
struct SampleBoard {
  std::uint16_t board = 0;
  std::string tag;
  SampleBoardKind kind = SampleBoardKind::echomail;
};

/// The Hudson base of the sample: the messages of every board, tossed in the
/// order they arrived, so the boards' messages interleave. Echomail comes
/// in threads (Re: subjects, quotes, REPLY kludges, reply links), with
/// SEEN-BY lines (hidden in one area) and PATH; netmail has INTL, FMPT,
/// TOPT and Via lines, and one file attach without text; senders' names and
/// texts hold code page 437 letters; some messages are long, and a few are
/// deleted. The same boards always give the same bytes.
HudsonFiles sampleHudsonBase(const std::vector<SampleBoard>& boards);

}  // namespace tolvex
