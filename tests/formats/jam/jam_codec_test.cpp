// The JAM CRC, JAM dates and the Hudson dates they are made from.
#include <gtest/gtest.h>

#include "formats/hudson/hudson_date.h"
#include "formats/jam/jam_crc.h"
#include "formats/jam/jam_date.h"
#include "formats/jam/jam_layout.h"

namespace tolvex {
namespace {

TEST(JamCrc, IsTheUninvertedCrc32OfTheTextLowerCasedAToZ) {
  // The usual CRC-32 of these nine digits is 0xCBF43926. Without the final inversion it is the
  // complement, 0x340BC6D9.
  EXPECT_EQ(jamCrc("123456789"), 0x340BC6D9u);
  // With no bytes to work on, the starting value comes back unchanged.
  EXPECT_EQ(jamCrc(""), 0xFFFFFFFFu);
  EXPECT_EQ(jamCrc("Ruth Imbach"), jamCrc("ruth imbach"));
  EXPECT_EQ(jamCrc("RUTH IMBACH"), jamCrc("ruth imbach"));
  // Only A to Z fold: code page 437's upper-case letters stay as they are.
  EXPECT_NE(jamCrc("\x8E"), jamCrc("\x84"));
}

TEST(JamDate, CountsWallClockSecondsSince1970WithoutATimeZone) {
  struct Case {
    WallClock time;
    std::optional<std::uint32_t> date;
  };
  // For 1994-06-15 21:05, 8931 days of 86400 seconds plus 75900 seconds make 771714300. The last
  // second that fits in 32 bits is 2106-02-07 06:28:15; one second later gives no date instead of
  // wrapping to 0. Times before 1970 and days or hours that do not exist, such as 29 February 1999
  // or hour 24, give none either.
  const Case cases[] = {
      {{1970, 1, 1, 0, 0, 0}, 0u},
      {{1994, 6, 15, 21, 5, 0}, 771714300u},
      {{2000, 2, 29, 12, 0, 0}, 951825600u},
      {{2079, 12, 31, 23, 59, 59}, 3471292799u},
      {{2106, 2, 7, 6, 28, 15}, 0xFFFFFFFFu},
      {{2106, 2, 7, 6, 28, 16}, std::nullopt},
      {{1969, 12, 31, 23, 59, 59}, std::nullopt},
      {{1999, 2, 29, 0, 0, 0}, std::nullopt},
      {{1994, 13, 1, 0, 0, 0}, std::nullopt},
      {{1994, 4, 31, 0, 0, 0}, std::nullopt},
      {{1994, 4, 30, 24, 0, 0}, std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(jamDateOf(c.time), c.date) << c.time.year << "-" << c.time.month << "-" << c.time.day;
    // The way back is checked only where there is a date, since wallClockOf needs a number to
    // start from.
    if (c.date) {
      EXPECT_EQ(wallClockOf(*c.date), c.time);
    }
  }
}

TEST(HudsonDate, ReadsTwoDigitYearsFrom1980To2079) {
  struct Case {
    const char* date;
    const char* time;
    std::optional<WallClock> expected;
  };
  // Years 80 to 99 belong to the 1900s and 00 to 79 to the 2000s, so 02-29-00 is a real leap day
  // and 02-29-99 is not. The separators may be dashes or slashes but not one of each, and every
  // part must have exactly two digits. Seconds are not stored and read as 0.
  const Case cases[] = {
      {"06-15-94", "21:05", WallClock{1994, 6, 15, 21, 5, 0}},
      {"01-01-80", "00:00", WallClock{1980, 1, 1, 0, 0, 0}},
      {"12-31-79", "23:59", WallClock{2079, 12, 31, 23, 59, 0}},
      {"02-29-00", "12:00", WallClock{2000, 2, 29, 12, 0, 0}},
      {"06/15/94", "21:05", WallClock{1994, 6, 15, 21, 5, 0}},
      {"02-29-99", "12:00", std::nullopt},
      {"13-45-94", "21:05", std::nullopt},
      {"06-15-94", "25:61", std::nullopt},
      {"06-15-94", "21.05", std::nullopt},
      {"06-15/94", "21:05", std::nullopt},
      {"6-15-94", "21:05", std::nullopt},
      {"06-15-1994", "21:05", std::nullopt},
      {"", "", std::nullopt},
      {"0a-15-94", "21:05", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(parseHudsonPostTime(c.date, c.time), c.expected) << c.date << " " << c.time;
  }
}

TEST(JamLayout, MessageHeadersAndSubfieldsRoundTrip) {
  JamMessageHeader header;
  header.messageNumber = 17;
  header.attribute = jam_attr::kLocal | jam_attr::kTypeEcho;
  header.txtOffset = 1234;
  header.txtLen = 56;
  const std::vector<JamSubfield> subfields = {{jam_subfield::kSenderName, 0, "Ruth Imbach"},
                                              {jam_subfield::kSubject, 0, ""},
                                              {jam_subfield::kFtsKludge, 0, "CHRS: CP437 2"}};
  std::string bytes;
  appendMessageHeader(bytes, header, subfields);
  // Each subfield has an 8-byte head before its data, so the empty subject still takes 8 bytes.
  // The three come to 19 + 8 + 21 = 48.
  ASSERT_EQ(bytes.size(), 76u + 8 + 11 + 8 + 8 + 13);
  const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
  const JamMessageHeader decoded =
      decodeMessageHeader(std::span<const unsigned char, 76>(data, 76));
  EXPECT_EQ(decoded.subfieldLen, bytes.size() - 76);
  EXPECT_EQ(decoded.messageNumber, 17u);
  EXPECT_EQ(decoded.attribute, header.attribute);
  EXPECT_EQ(decoded.txtOffset, 1234u);
  EXPECT_EQ(decoded.revision, 1u);
  // The header above sets no password. The default is all ones, the same value jamCrc gives for an
  // empty text.
  EXPECT_EQ(decoded.passwordCrc, 0xFFFFFFFFu);
  const auto subfieldBytes = std::span<const unsigned char>(data + 76, bytes.size() - 76);
  EXPECT_EQ(decodeSubfields(subfieldBytes), subfields);
  // Subfields that do not fill their bytes exactly are refused.
  EXPECT_FALSE(decodeSubfields(subfieldBytes.first(subfieldBytes.size() - 1)));
  // Five bytes end inside the first subfield's 8-byte head; the cut before this one ends inside
  // the last subfield's data.
  EXPECT_FALSE(decodeSubfields(subfieldBytes.first(5)));
}

// A .JLR record is four little-endian longs: UserCRC, UserID, LastReadMsg,
// HighReadMsg; a file cut inside a record yields only the whole ones.
TEST(JamLayout, LastReadRecordsAreFourLongsAndOnlyWholeOnesAreRead) {
  const JamLastReadRecord record{0x11223344, 7, 0x0102, 0xA0B0C0D0};
  std::string bytes;
  appendLastReadRecord(bytes, record);
  EXPECT_EQ(bytes, std::string("\x44\x33\x22\x11\x07\0\0\0\x02\x01\0\0\xD0\xC0\xB0\xA0", 16));
  appendLastReadRecord(bytes, {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF});
  // Fifteen bytes are one short of a third record.
  bytes += std::string(15, '\x01');
  // Taken after the last append, because growing the string can move its bytes and leave an
  // earlier pointer dangling.
  const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
  const std::vector<JamLastReadRecord> records =
      decodeLastReadRecords(std::span<const unsigned char>(data, bytes.size()));
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0], record);
  EXPECT_FALSE(records[0].deleted());
  // A record of all ones marks a deleted entry. It is still returned, so callers must ask
  // deleted() themselves.
  EXPECT_TRUE(records[1].deleted());
  EXPECT_TRUE(decodeLastReadRecords({}).empty());
}

}  // namespace
}  // namespace tolvex
