/*
 * Checks how words, texts and area headers are read from raw bytes, with most cases at the edge of
 * the buffer or of 16 bits.
 */
#include "gecho/area_layout.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tolvex {
namespace {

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
  const std::string withNul("FIDO.SYSOP\0COMMENT", 18);
  EXPECT_EQ(textAt(bytesOf(withNul), 0).str(), "FIDO.SYSOP");
  EXPECT_EQ(textAt(bytesOf(withNul), 11).str(), "COMMENT");
  // Offset 18 is just past the last byte and gives an empty text.
  EXPECT_EQ(textAt(bytesOf(withNul), 18).str(), "");

  const std::string noNul(300, 'A');
  EXPECT_EQ(textAt(bytesOf(noNul), 0).length(), 255u);
  // Only ten bytes remain from offset 290, so the buffer ends this text before the 255-byte limit
  // does.
  EXPECT_EQ(textAt(bytesOf(noNul), 290).length(), 10u);
}

TEST(AreaLayout, BlockArithmeticDoesNotWrapAt16Bits) {
  const std::string bytes("\x06\x00\x2C\x01\x02\x00", 6);
  const AreaHeader header = decodeAreaHeader(bytesOf(bytes).first<6>());
  EXPECT_EQ(header.headerFirstWord, 6);
  EXPECT_EQ(header.recordSize, 300);
  EXPECT_EQ(header.connectionCount, 2);
  // A connection takes 9 bytes: 2 * 9 = 18, and with the 300-byte record the stride is 318.
  EXPECT_EQ(connectionBytesOf(header), 18u);
  EXPECT_EQ(areaStrideOf(header), 318u);

  const AreaHeader large{6, 65535, 65535};
  // 9 * 65535 is 589815, far beyond 16 bits.
  EXPECT_EQ(connectionBytesOf(large), 9u * 65535u);
  EXPECT_EQ(areaStrideOf(large), 65535u + 9u * 65535u);
}

}  // namespace
}  // namespace tolvex
