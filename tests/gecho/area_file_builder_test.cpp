/*
 * Checks the helpers that make area and setup files for other tests, so that a wrong fixture is
 * not mistaken for a wrong reader. The first test compares raw bytes with fixed offsets and does
 * without the decoder; the next ones send built files through decodeAreaFile. A file is a header
 * of 6 bytes followed by one block per area, made of a record and its connections of 9 bytes each.
 */
#include "gecho/area_file_builder.h"

#include <gtest/gtest.h>

#include <string>

namespace tolvex {
namespace {

unsigned byteAt(const std::string& bytes, std::size_t at) {
  // Without the cast a byte from 0x80 up could become negative and turn into a huge unsigned
  // value.
  return static_cast<unsigned char>(bytes[at]);
}

unsigned wordIn(const std::string& bytes, std::size_t at) {
  // The shift binds tighter than the bitwise or, so the second byte becomes the high one.
  return byteAt(bytes, at) | byteAt(bytes, at + 1) << 8;
}

TEST(AreaFileBuilder, WritesHeaderFieldsAndConnectionsAtGechosOffsets) {
  AreaSpec area = jamArea("FIDO.SYSOP", 12, "C:\\FIDO\\JAM\\FIDOSYS");
  area.group = 'C';
  area.options = 0x0109;
  area.extraOptions = 0x02;
  const std::string bytes = AreaFileBuilder().recordSize(300).connectionCount(2).add(area).bytes();

  // Two connections of 9 bytes make the 18 after the record.
  ASSERT_EQ(bytes.size(), 6u + 300 + 18);
  EXPECT_EQ(wordIn(bytes, 0), 6u);
  EXPECT_EQ(wordIn(bytes, 2), 300u);
  EXPECT_EQ(wordIn(bytes, 4), 2u);
  const std::string record = bytes.substr(6, 300);
  EXPECT_EQ(std::string(record.c_str()), "FIDO.SYSOP");
  EXPECT_EQ(std::string(record.c_str() + 51), "Echo area FIDO.SYSOP");
  EXPECT_EQ(std::string(record.c_str() + 112), "C:\\FIDO\\JAM\\FIDOSYS");
  EXPECT_NE(std::string(record.c_str() + 163), "");
  EXPECT_EQ(wordIn(record, 224), 12u);
  EXPECT_EQ(byteAt(record, 226), unsigned{'C'});
  EXPECT_EQ(wordIn(record, 227), 0x0109u);
  EXPECT_EQ(byteAt(record, 242), 3u);
  EXPECT_EQ(byteAt(record, 243), 2u);
  // The filler up to the end of the record is not zero, so code that clears or overwrites it
  // changes the file visibly.
  for (std::size_t at = 244; at < 300; ++at) EXPECT_NE(byteAt(record, at), 0u) << at;
  // The first connection: zone 2, net 301, node 1, point 0.
  const std::string links = bytes.substr(306, 18);
  EXPECT_EQ(wordIn(links, 0), 2u);
  EXPECT_EQ(wordIn(links, 2), 301u);
  EXPECT_EQ(wordIn(links, 4), 1u);
  // The second connection starts at 9 and its node lies 4 bytes in.
  EXPECT_EQ(wordIn(links, 9 + 4), 712u);
}

TEST(AreaFileBuilder, DecoderReadsBackEveryBlockAtItsOffset) {
  AreaFileBuilder builder;
  builder.recordSize(300).connectionCount(2);
  builder.add(hudsonArea("NETMAIL", 1));
  AreaSpec ignored = hudsonArea("OLD.AREA", 2);
  ignored.options |= area_layout::kIgnoredAreaFlag;
  builder.add(ignored);
  builder.add(otherArea("SQUISHY", 250, area_format::kSquish));

  const DecodedAreaFile file = decodeAreaFile(builder.bytes());
  EXPECT_FALSE(file.damaged);
  ASSERT_EQ(file.areas.size(), 3u);
  // 6 + 2 x (300 + 18) = 642: the ignored area takes up a block like the others.
  EXPECT_EQ(file.areas[2].recordOffset, 642u);
  EXPECT_EQ(builder.recordOffset(2), 642u);
  EXPECT_EQ(file.areas[0].tag.str(), "NETMAIL");
  EXPECT_TRUE(file.areas[0].hudson());
  EXPECT_TRUE(file.areas[1].ignored());
  EXPECT_EQ(file.areas[2].board, 250);
  EXPECT_EQ(file.areas[2].format, area_format::kSquish);
}

TEST(AreaFileBuilder, DecoderReportsDamagedFiles) {
  const std::string whole =
      AreaFileBuilder().add(hudsonArea("A", 1)).add(hudsonArea("B", 2)).bytes();
  EXPECT_TRUE(decodeAreaFile(whole.substr(0, 5)).damaged);
  // A header alone is a whole file without areas.
  EXPECT_FALSE(decodeAreaFile(whole.substr(0, 6)).damaged);
  const DecodedAreaFile truncated = decodeAreaFile(whole.substr(0, whole.size() - 1));
  EXPECT_TRUE(truncated.damaged);
  // One byte is missing from the second block, so the first area is still decoded.
  EXPECT_EQ(truncated.areas.size(), 1u);
  EXPECT_TRUE(
      decodeAreaFile(AreaFileBuilder().recordSize(243).add(hudsonArea("A", 1)).bytes()).damaged);
}

TEST(AreaFileBuilder, SetupFileStartsWithItsRevision) {
  const std::string setup = setupFileImage(770);
  EXPECT_EQ(setup.size(), 2048u);
  // 770 is 0x0302, stored low byte first.
  EXPECT_EQ(byteAt(setup, 0), 0x02u);
  EXPECT_EQ(byteAt(setup, 1), 0x03u);
  // A size of 1 is raised to 2, because the revision word has to fit.
  EXPECT_EQ(setupFileImage(2, 1).size(), 2u);
}

}  // namespace
}  // namespace tolvex
