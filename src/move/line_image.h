// The bytes a line writes into its base, message by message.
//
// Each of the line's messages becomes its text, appended to .JDT, its
// header, appended to .JHR, and its index record, appended to .JDX,
// numbered on from the line's first number, with the reply links among
// them. The bytes follow from the Hudson base, which the move only reads,
// and from what the line began from: the lengths of the base's files, the
// first number, the time of the move and the kind of area, and from the
// zone of GEcho's main address. A later run
// makes them again, byte for byte, to tell what an interrupted run left in
// the base from what other programs wrote there since.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "formats/hudson/hudson_reader.h"
#include "move/done_record.h"
#include "move/message_mapping.h"
#include "move/reply_links.h"

namespace tolvex {

/// One message of a line as it goes into the base.
struct LineMessage {
  std::int64_t textOffset = 0;
  std::string text;
  std::int64_t headerOffset = 0;
  std::string header;
  std::string indexRecord;
};

class LineImage {
 public:
  /// The messages of a line that began from `begun`, whose date and kind
  /// must be known.
  LineImage(HudsonBase& hudson, const std::vector<HudsonMessageEntry>& messages,
            const BegunLine& begun, MainZone mainZone);

  bool atEnd() const { return next_ == messages_.size(); }
  /// The next message; false, with `error`, when its text cannot be read.
  bool next(LineMessage& message, std::string& error);

 private:
  HudsonBase& hudson_;
  const std::vector<HudsonMessageEntry>& messages_;
  BegunLine begun_;
  MainZone mainZone_;
  std::vector<JamReplyLinks> replyLinks_;
  std::size_t next_ = 0;
  std::int64_t textOffset_ = 0;
  std::int64_t headerOffset_ = 0;
  std::string hudsonText_;
};

}  // namespace tolvex
