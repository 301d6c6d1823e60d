// The JAM base as files: the encodings against bytes written out by hand,
// the strict reader's refusals, and what a look at a base's files finds.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "dos/dos_files.h"
#include "dos/environment.h"
#include "formats/jam/jam_base_files.h"
#include "formats/jam/jam_layout.h"
#include "formats/jam/jam_reader.h"
#include "support/memory_file_system.h"
#include "text/code_page.h"
#include "text/failure.h"

namespace tolvex {
namespace {

// The span only borrows the string's bytes, so the string must outlive it and must not be resized
// while it is in use.
std::span<const unsigned char> bytesOf(const std::string& text) {
  return {reinterpret_cast<const unsigned char*>(text.data()), text.size()};
}

// Every number of the header holds the offset of its own first byte in each
// of its bytes' positions, so that a field written at another field's offset
// shows in the bytes.
TEST(JamLayout, AMessageHeaderIsWrittenAsTheFormatLaysItOut) {
  JamMessageHeader header;
  // For example, timesRead begins at byte 12 (0x0C), so 0x0F0E0D0C must come out low byte first as
  // 0C 0D 0E 0F.
  header.timesRead = 0x0F0E0D0C;
  header.msgIdCrc = 0x13121110;
  header.replyCrc = 0x17161514;
  header.replyTo = 0x1B1A1918;
  header.reply1st = 0x1F1E1D1C;
  header.replyNext = 0x23222120;
  header.dateWritten = 0x27262524;
  header.dateReceived = 0x2B2A2928;
  header.dateProcessed = 0x2F2E2D2C;
  header.messageNumber = 0x33323130;
  header.attribute = 0x37363534;
  header.attribute2 = 0x3B3A3938;
  header.txtOffset = 0x3F3E3D3C;
  header.txtLen = 0x43424140;
  header.passwordCrc = 0x47464544;
  header.cost = 0x4B4A4948;
  // The length is passed explicitly because the bytes contain NULs, at which a plain string
  // literal would end. It is 76 bytes of header plus 11 of subfield: 8 for the subfield's own head
  // and 3 for "Hi!".
  const std::string golden(
      "JAM\0"                             // signature
      "\x01\x00\x00\x00"                  // revision 1, the reserved word
      "\x0B\x00\x00\x00"                  // SubfieldLen: the one subfield below
      "\x0C\x0D\x0E\x0F"                  // TimesRead
      "\x10\x11\x12\x13"                  // MSGIDcrc
      "\x14\x15\x16\x17"                  // REPLYcrc
      "\x18\x19\x1A\x1B"                  // ReplyTo
      "\x1C\x1D\x1E\x1F"                  // Reply1st
      "\x20\x21\x22\x23"                  // ReplyNext
      "\x24\x25\x26\x27"                  // DateWritten
      "\x28\x29\x2A\x2B"                  // DateReceived
      "\x2C\x2D\x2E\x2F"                  // DateProcessed
      "\x30\x31\x32\x33"                  // MessageNumber
      "\x34\x35\x36\x37"                  // Attribute
      "\x38\x39\x3A\x3B"                  // Attribute2
      "\x3C\x3D\x3E\x3F"                  // TxtOffset
      "\x40\x41\x42\x43"                  // TxtLen
      "\x44\x45\x46\x47"                  // PasswordCRC
      "\x48\x49\x4A\x4B"                  // Cost
      "\x06\x00\x00\x00\x03\x00\x00\x00"  // SUBJECT, HiID 0, DatLen 3
      "Hi!",
      76 + 11);
  std::string bytes;
  // The header's subfieldLen was not set above. The encoder works it out from the subfields it is
  // given, here 8 + 3 = 11.
  appendMessageHeader(bytes, header, {{jam_subfield::kSubject, 0, "Hi!"}});
  EXPECT_EQ(bytes, golden);

  const JamMessageHeader decoded =
      decodeMessageHeader(bytesOf(golden).first<jam_layout::kMessageHeaderSize>());
  // Encoding the decoded header again checks its fields in one comparison: one read from the wrong
  // offset would put wrong bytes in the result.
  std::string again;
  appendMessageHeader(again, decoded, {{jam_subfield::kSubject, 0, "Hi!"}});
  EXPECT_EQ(again, golden) << "decoded field by field from the bytes as written";
  EXPECT_EQ(decoded.revision, 1u);
  // This needs its own check, because the encoder fills in SubfieldLen itself and would hide a
  // value decoded wrongly.
  EXPECT_EQ(decoded.subfieldLen, 11u);
}

TEST(JamLayout, TheFixedHeaderAndAnIndexRecordAreWrittenAsTheFormatLaysThemOut) {
  JamFixedHeader fixed;
  // The numbers again hold their own offsets, starting at 4, right after the four signature bytes.
  fixed.dateCreated = 0x07060504;
  fixed.modCounter = 0x0B0A0908;
  fixed.activeMsgs = 0x0F0E0D0C;
  fixed.passwordCrc = 0x13121110;
  fixed.baseMsgNum = 0x17161514;
  const std::string fixedStart(
      "JAM\0\x04\x05\x06\x07\x08\x09\x0A\x0B\x0C\x0D\x0E\x0F\x10\x11\x12\x13\x14\x15\x16\x17", 24);
  const std::string encoded = encodeFixedHeader(fixed);
  // The five numbers and the signature take 24 bytes, and zeros pad the header to its full 1024.
  EXPECT_EQ(encoded, fixedStart + std::string(1000, '\0'));
  const JamFixedHeader decoded = decodeFixedHeader(bytesOf(encoded));
  EXPECT_EQ(decoded.dateCreated, fixed.dateCreated);
  EXPECT_EQ(decoded.modCounter, fixed.modCounter);
  EXPECT_EQ(decoded.activeMsgs, fixed.activeMsgs);
  EXPECT_EQ(decoded.passwordCrc, fixed.passwordCrc);
  EXPECT_EQ(decoded.baseMsgNum, fixed.baseMsgNum);

  std::string index;
  // An index record is two longs, 8 bytes. The second, at byte 4, is the offset of the message's
  // header in the .JHR file, and the damage cases below overwrite it there.
  appendIndexRecord(index, {0x03020100, 0x07060504});
  EXPECT_EQ(index, std::string("\x00\x01\x02\x03\x04\x05\x06\x07", 8));
}

/// A JAM base C:\JAM\BASE in memory: one message of five characters, its
/// header right after the fixed header.
struct BaseFiles {
  // The finished .JHR is 1113 bytes: 1024 of fixed header, 76 of message header, and a subfield of
  // 8 + 5 for "Sysop". The refusal cases count on these sizes.
  BaseFiles() {
    JamMessageHeader header;
    header.messageNumber = 1;
    header.txtLen = 5;
    jhr = encodeFixedHeader(JamFixedHeader{});
    appendMessageHeader(jhr, header, {{jam_subfield::kSenderName, 0, "Sysop"}});
    // The message header was appended straight after the fixed header, so its offset equals the
    // fixed header's size, 1024.
    appendIndexRecord(jdx, {0x12345678, jam_layout::kFixedHeaderSize});
  }
  std::string jhr;
  // The length must agree with txtLen, 5, set in the constructor; the text offset stays at its
  // default.
  std::string jdt = "Hello";
  std::string jdx;
  // Left empty, it is still written as a file of no bytes, which is not the same as a file that is
  // missing.
  std::string jlr;
};

// Puts a base's four files on a file system in memory and gives the code under test a DOS view of
// it. The drive setting maps C: to /c, so C:\JAM\BASE is found at /c/JAM/BASE.
class JamBaseOnDisk {
 public:
  JamBaseOnDisk() { disk.addDirectory("/c/JAM"); }

  // Extensions listed in missing are skipped, so missing has to be filled before this call; a
  // later change to it removes nothing.
  void write(const BaseFiles& base) {
    const std::map<std::string, const std::string*> parts = {
        {".JHR", &base.jhr}, {".JDT", &base.jdt}, {".JDX", &base.jdx}, {".JLR", &base.jlr}};
    for (const auto& [extension, bytes] : parts) {
      if (!missing.contains(extension)) disk.addFile("/c/JAM/BASE" + extension, *bytes);
    }
  }

  std::set<std::string> missing;
  test::MemoryFileSystem disk{"/c"};
  Failures failures;
  HostEncoding encoding{true};
  Environment drives{{"TOLVEX_DRIVE_C=/c"}};
  // Built from the four members above it. Members are initialised in the order they are declared,
  // so this one must stay below them.
  DosFiles files{disk, drives, encoding, failures};
};

TEST(JamReader, ReadsAWholeBase) {
  JamBaseOnDisk disk;
  disk.write(BaseFiles());
  std::string error;
  const auto image = readJamBase(disk.files, disk.encoding, "C:\\JAM\\BASE", error);
  // An ASSERT, because the lines below dereference image and must not run without one.
  ASSERT_TRUE(image) << error;
  ASSERT_EQ(image->messages.size(), 1u);
  EXPECT_EQ(image->messages[0].text, "Hello");
  EXPECT_EQ(*image->messages[0].field(jam_subfield::kSenderName), "Sysop");
  // The one header in the file is the one the index points to, so none is left over.
  EXPECT_EQ(image->unindexedHeaders, 0u);
}

// Each case spoils one thing in a base that otherwise reads well, so the exact error text shows
// which check refused it.
TEST(JamReader, RefusesABaseThatDoesNotHoldTogether) {
  constexpr std::size_t kHeader = jam_layout::kFixedHeaderSize;
  struct Case {
    const char* what;
    std::function<void(BaseFiles&)> damage;
    const char* error;
  };
  // Offsets within the message header at 1024 are 4 for the revision, 8 for SubfieldLen, 60 for
  // TxtOffset and 64 for TxtLen. SubfieldLen 12 is one less than the real 13, and TxtLen 6 one
  // more than the five characters stored. A TxtOffset of 0xFFFFFFFF plus length 5 would wrap to 4
  // in 32 bits and seem to lie inside the file, so the reader's check must not wrap.
  const Case cases[] = {
      {"an index record past the header file",
       [](BaseFiles& base) { putLong(base.jdx, 4, static_cast<std::uint32_t>(base.jhr.size())); },
       "C:\\JAM\\BASE message 1: no whole header at 1113"},
      {"an index record inside the fixed header", [](BaseFiles& base) { putLong(base.jdx, 4, 16); },
       "C:\\JAM\\BASE message 1: no whole header at 16"},
      {"a header cut short", [](BaseFiles& base) { base.jhr.resize(kHeader + 70); },
       "C:\\JAM\\BASE message 1: no whole header at 1024"},
      {"another revision", [](BaseFiles& base) { putWord(base.jhr, kHeader + 4, 2); },
       "C:\\JAM\\BASE message 1: header revision 2"},
      {"a SubfieldLen shorter than its subfields",
       [](BaseFiles& base) { putLong(base.jhr, kHeader + 8, 12); },
       "C:\\JAM\\BASE message 1: its subfields do not fill SubfieldLen"},
      {"a text past the end of the text file",
       [](BaseFiles& base) { putLong(base.jhr, kHeader + 64, 6); },
       "C:\\JAM\\BASE message 1: its text lies outside C:\\JAM\\BASE.JDT"},
      {"a text offset past the end of the text file",
       [](BaseFiles& base) { putLong(base.jhr, kHeader + 60, 0xFFFFFFFF); },
       "C:\\JAM\\BASE message 1: its text lies outside C:\\JAM\\BASE.JDT"},
      {"a header file of something else", [](BaseFiles& base) { base.jhr[0] = 'X'; },
       "C:\\JAM\\BASE.JHR is not a JAM header file"},
      {"an index of a part record", [](BaseFiles& base) { base.jdx += '\0'; },
       "C:\\JAM\\BASE.JDX is not a whole number of index records"},
  };
  for (const Case& c : cases) {
    // A fresh disk for each case keeps one case's damage out of the next.
    JamBaseOnDisk disk;
    BaseFiles base;
    c.damage(base);
    disk.write(base);
    std::string error;
    EXPECT_FALSE(readJamBase(disk.files, disk.encoding, "C:\\JAM\\BASE", error)) << c.what;
    EXPECT_EQ(error, c.error) << c.what;
  }
  JamBaseOnDisk disk;
  // Reading a base needs its last-read file even when that would be empty. A look, tested below,
  // accepts a base without it.
  disk.missing = {".JLR"};
  disk.write(BaseFiles());
  std::string error;
  EXPECT_FALSE(readJamBase(disk.files, disk.encoding, "C:\\JAM\\BASE", error));
  EXPECT_EQ(error, "cannot read C:\\JAM\\BASE.JLR");
}

// A look ends in one of three ways: usable, missing when none of the four files exists, or
// refused. Only a refusal sets an error text; a path with nothing at it is no error, but a
// directory that does not exist is.
TEST(JamBaseFiles, ALookTellsWhatIsOnDiskUnderAPath) {
  struct Case {
    const char* what;
    std::function<void(BaseFiles&)> change;
    std::set<std::string> missing;
    const char* path;
    JamBasePresence presence;
    const char* error;
  };
  const auto asIs = [](BaseFiles&) {};
  // Which files may be absent depends on what the others hold. A .JHR of just the 1024-byte fixed
  // header has no messages, so it is usable without text or index. Once it holds a message, both
  // are required, and a text or index file without a .JHR is refused.
  const Case cases[] = {
      {"a whole base", asIs, {}, "C:\\JAM\\BASE", JamBasePresence::usable, ""},
      {"no file of the base",
       asIs,
       {".JHR", ".JDT", ".JDX", ".JLR"},
       "C:\\JAM\\BASE",
       JamBasePresence::missing,
       ""},
      {"a base without its last-read file",
       asIs,
       {".JLR"},
       "C:\\JAM\\BASE",
       JamBasePresence::usable,
       ""},
      {"a fixed header alone, as a creation cut off leaves it",
       [](BaseFiles& base) { base.jhr.resize(jam_layout::kFixedHeaderSize); },
       {".JDT", ".JDX", ".JLR"},
       "C:\\JAM\\BASE",
       JamBasePresence::usable,
       ""},
      {"no directory",
       asIs,
       {},
       "C:\\NOWHERE\\BASE",
       JamBasePresence::refused,
       "the directory of C:\\NOWHERE\\BASE does not exist"},
      {"an index of a part record",
       [](BaseFiles& base) { base.jdx += '\0'; },
       {},
       "C:\\JAM\\BASE",
       JamBasePresence::refused,
       "C:\\JAM\\BASE.JDX is not a whole number of index records"},
      {"messages without their text file",
       asIs,
       {".JDT"},
       "C:\\JAM\\BASE",
       JamBasePresence::refused,
       "C:\\JAM\\BASE.JDT is missing: not a whole JAM base"},
      {"messages without their index",
       asIs,
       {".JDX"},
       "C:\\JAM\\BASE",
       JamBasePresence::refused,
       "C:\\JAM\\BASE.JDX is missing: not a whole JAM base"},
      {"texts and an index without a header file",
       asIs,
       {".JHR"},
       "C:\\JAM\\BASE",
       JamBasePresence::refused,
       "C:\\JAM\\BASE.JHR is missing but the base holds data: not a JAM base"},
      {"a header file of something else",
       [](BaseFiles& base) { base.jhr[0] = 'X'; },
       {},
       "C:\\JAM\\BASE",
       JamBasePresence::refused,
       "C:\\JAM\\BASE.JHR is not a JAM header file"},
  };
  for (const Case& c : cases) {
    JamBaseOnDisk disk;
    BaseFiles base;
    c.change(base);
    disk.missing = c.missing;
    disk.write(base);
    // The list of files is taken before the look, so that a file created or removed by looking
    // shows up as a difference.
    const std::vector<std::string> before = disk.disk.files();
    JamBaseFiles files(disk.files, disk.encoding, c.path);
    JamBaseState state;
    EXPECT_EQ(files.look(&state), c.presence) << c.what;
    EXPECT_EQ(files.error(), c.error) << c.what;
    EXPECT_EQ(disk.disk.files(), before) << c.what << ": a look changes nothing";
    // Only this row checks the state. Wrapping what in a string compares the characters; comparing
    // the two pointers would not.
    if (std::string(c.what) == "a whole base") {
      // Here that is 1113 bytes of headers, 5 of text, and one index record from 8 bytes of index.
      EXPECT_EQ(state.headerLength, static_cast<std::int64_t>(base.jhr.size()));
      EXPECT_EQ(state.textLength, 5);
      EXPECT_EQ(state.indexCount(), 1u);
    }
  }
}

}  // namespace
}  // namespace tolvex
