/*
 * Checks how a GEcho area file is decoded, from single words and strings up to a whole file. The
 * file is a 6-byte header followed by equal blocks, each a record and its connection entries, so
 * the header alone decides where every block starts. Lower-level reads past the end of the buffer
 * give zero or an empty text, while the whole-file decoder reports damage. Small inputs are
 * spelled out byte by byte; whole files come from AreaFileBuilder.
 */
#include "formats/gecho/area_layout.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fixtures/area_file_builder.h"

namespace tolvex {
namespace {

// The span only borrows the string's bytes. A temporary passed in lives to the end of the full
// expression, so the view has to be used up there.
std::span<const unsigned char> bytesOf(const std::string& text) {
  return {reinterpret_cast<const unsigned char*>(text.data()), text.size()};
}

TEST(AreaLayout, WordsAreLittleEndianAndNeverReadPastTheBuffer) {
  const std::string bytes("\x01\x02\xFF\x80\x07", 5);
  EXPECT_EQ(wordAt(bytesOf(bytes), 0), 0x0201);
  EXPECT_EQ(wordAt(bytesOf(bytes), 2), 0x80FF);
  // The word at 4 would need a sixth byte.
  EXPECT_EQ(wordAt(bytesOf(bytes), 4), 0);
}

TEST(AreaLayout, TextEndsAtItsNulAtTheBufferOrAfter255Bytes) {
  // The length is given so that the string keeps the NUL inside it: 10 characters, the NUL, then 7
  // more that end at the buffer without one. Offset 18 is the end itself and gives an empty text.
  const std::string withNul("FIDO.SYSOP\0COMMENT", 18);
  EXPECT_EQ(textAt(bytesOf(withNul), 0).str(), "FIDO.SYSOP");
  EXPECT_EQ(textAt(bytesOf(withNul), 11).str(), "COMMENT");
  EXPECT_EQ(textAt(bytesOf(withNul), 18).str(), "");

  const std::string noNul(300, 'A');
  EXPECT_EQ(textAt(bytesOf(noNul), 0).length(), 255u);
  EXPECT_EQ(textAt(bytesOf(noNul), 290).length(), 10u);
}

TEST(AreaLayout, BlockArithmeticDoesNotWrapAt16Bits) {
  // Three little-endian words: 6, 0x012C = 300 and 2. Two connections of 9 bytes make 18, and 300
  // + 18 gives the stride of 318.
  const std::string bytes("\x06\x00\x2C\x01\x02\x00", 6);
  const AreaHeader header = decodeAreaHeader(bytesOf(bytes).first<6>());
  EXPECT_EQ(header.headerFirstWord, 6);
  EXPECT_EQ(header.recordSize, 300);
  EXPECT_EQ(header.connectionCount, 2);
  EXPECT_EQ(connectionBytesOf(header), 18u);
  EXPECT_EQ(areaStrideOf(header), 318u);

  // The largest header gives 589815 connection bytes and a stride of 655350, both far beyond 16
  // bits.
  const AreaHeader large{6, 65535, 65535};
  EXPECT_EQ(connectionBytesOf(large), 9u * 65535u);
  EXPECT_EQ(areaStrideOf(large), 65535u + 9u * 65535u);
}

TEST(AreaLayout, RecordFieldsAreDecodedAtTheirOffsets) {
  std::string record(244, '\0');
  record.replace(0, 10, "FIDO.SYSOP");
  record.replace(51, 7, "Comment");
  record.replace(112, 15, "C:\\JAM\\FIDOSYS");
  record.replace(224, 2, "\x2C\x01");  // board 300
  record.replace(227, 2, "\x19\x80");  // options 0x8019: ignored
  record.replace(242, 2, "\x03\x01");  // JAM with extra options 0x01
  const DecodedArea area = decodeAreaRecord(bytesOf(record), 642);
  EXPECT_EQ(area.recordOffset, 642u);
  EXPECT_EQ(area.tag.str(), "FIDO.SYSOP");
  EXPECT_EQ(area.path.str(), "C:\\JAM\\FIDOSYS");
  EXPECT_EQ(area.board, 300);
  EXPECT_EQ(area.options, 0x8019);
  EXPECT_TRUE(area.ignored());
  // The type is one word, 03 01 in the file. Its low byte, 3, is the format, and the high byte
  // must not disturb the comparison with kJam.
  EXPECT_EQ(area.messageBaseType, 0x0103);
  EXPECT_EQ(area.format, area_format::kJam);
  EXPECT_FALSE(area.hudson());

  // A path field without a NUL is read as its 51 bytes.
  record.replace(112, 60, std::string(60, 'P'));
  // Sixty bytes of P start at 112, but the field ends after 51, so the other nine must not show up
  // in the path.
  EXPECT_EQ(decodeAreaRecord(bytesOf(record), 6).path.str(), std::string(51, 'P'));
  // Fields beyond a short buffer read as nothing.
  const DecodedArea cut = decodeAreaRecord(bytesOf(record.substr(0, 200)), 6);
  // The board lies at 224 and the type at 242, both beyond the 200 bytes given.
  EXPECT_EQ(cut.board, 0);
  EXPECT_EQ(cut.format, 0);
}

TEST(AreaLayout, DecoderReadsBackEveryBlockAtItsOffset) {
  AreaFileBuilder builder;
  // Two connections of 9 bytes after a 300-byte record make a stride of 318, so the records start
  // at 6, 324 and 642.
  builder.recordSize(300).connectionCount(2);
  builder.add(hudsonArea("NETMAIL", 1));
  AreaSpec ignored = hudsonArea("OLD.AREA", 2);
  ignored.options |= area_layout::kIgnoredAreaFlag;
  builder.add(ignored);
  builder.add(otherArea("SQUISHY", 250, area_format::kSquish));

  const DecodedAreaFile file = decodeAreaFile(builder.bytes());
  EXPECT_FALSE(file.damaged);
  ASSERT_EQ(file.areas.size(), 3u);
  EXPECT_EQ(file.areas[2].recordOffset, 642u);
  EXPECT_EQ(builder.recordOffset(2), 642u);
  EXPECT_EQ(file.areas[0].tag.str(), "NETMAIL");
  EXPECT_TRUE(file.areas[0].hudson());
  EXPECT_TRUE(file.areas[1].ignored());
  EXPECT_EQ(file.areas[2].board, 250);
  EXPECT_EQ(file.areas[2].format, area_format::kSquish);
}

TEST(AreaLayout, DecoderReportsDamagedFiles) {
  const std::string whole =
      AreaFileBuilder().add(hudsonArea("A", 1)).add(hudsonArea("B", 2)).bytes();
  EXPECT_TRUE(decodeAreaFile(whole.substr(0, 5)).damaged);
  // A header with no areas after it is a whole file; one byte less is not.
  EXPECT_FALSE(decodeAreaFile(whole.substr(0, 6)).damaged);
  // The lost byte belongs to the second block. The first is still delivered, so damage does not
  // mean an empty result.
  const DecodedAreaFile truncated = decodeAreaFile(whole.substr(0, whole.size() - 1));
  EXPECT_TRUE(truncated.damaged);
  EXPECT_EQ(truncated.areas.size(), 1u);
  // The type word ends at byte 244, so a record size of 243 cannot hold all the fields.
  EXPECT_TRUE(
      decodeAreaFile(AreaFileBuilder().recordSize(243).add(hudsonArea("A", 1)).bytes()).damaged);
}

}  // namespace
}  // namespace tolvex
