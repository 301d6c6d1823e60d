/*
 * Turns a line's messages, one per call and in order, into the text, header and index bytes for
 * the base. Reply links are worked out once for the whole line, while the two offsets grow by what
 * each message adds, so no message can be skipped or repeated.
 */
#include "move/line_image.h"

#include "formats/hudson/hudson_reader.h"
#include "formats/jam/jam_crc.h"
#include "move/message_mapping.h"

namespace tolvex {

LineImage::LineImage(HudsonBase& hudson, const std::vector<HudsonMessageEntry>& messages,
                     const BegunLine& begun, MainZone mainZone)
    : hudson_(hudson),
      messages_(messages),
      begun_(begun),
      mainZone_(mainZone),
      replyLinks_(jamReplyLinks(hudsonLinksOf(messages), begun.firstNumber)),
      textOffset_(begun.textLength),
      headerOffset_(begun.headerLength) {}

// The caller tests atEnd() first, as the index is not checked here. A failed read changes neither
// the offsets nor the position.
bool LineImage::next(LineMessage& message, std::string& error) {
  const std::size_t i = next_;
  const HudsonHeader& hudson = messages_[i].header;
  if (!hudson_.readText(hudson, hudsonText_, error)) return false;
  MappedMessage mapped = mapHudsonMessage(hudson, hudsonText_, begun_.kind.value(),
                                          begun_.processedDate.value(), mainZone_);
  mapped.header.messageNumber = begun_.firstNumber + static_cast<std::uint32_t>(i);
  // Offsets past 2 GiB are never written: the writer refuses them first.
  mapped.header.txtOffset = static_cast<std::uint32_t>(textOffset_);
  mapped.header.replyTo = replyLinks_[i].replyTo;
  mapped.header.reply1st = replyLinks_[i].reply1st;
  mapped.header.replyNext = replyLinks_[i].replyNext;
  message.textOffset = textOffset_;
  message.text = std::move(mapped.text);
  message.headerOffset = headerOffset_;
  // Cleared because the caller reuses `message` and the append adds to what is there.
  message.header.clear();
  appendMessageHeader(message.header, mapped.header, mapped.subfields);
  message.indexRecord.clear();
  appendIndexRecord(message.indexRecord,
                    {jamCrc(hudson.whoTo), static_cast<std::uint32_t>(headerOffset_)});
  // With a start of 5000 and a text of 300 bytes, the next text begins at 5300.
  textOffset_ += static_cast<std::int64_t>(message.text.size());
  headerOffset_ += static_cast<std::int64_t>(message.header.size());
  ++next_;
  return true;
}

}  // namespace tolvex
