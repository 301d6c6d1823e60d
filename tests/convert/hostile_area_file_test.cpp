// Hostile area files: header fields at the edges of what the reader
// accepts, tags made to break out of the screen, the JAM base directory or
// the batch file, and files cut short at every length. Whatever the file,
// the run ends with one of the program's own messages, touches nothing
// outside the JAM base directory but the files it owns beside AREAFILE.GE,
// and changes AREAFILE.GE only by converting areas, each with its converter
// line and the backup of the file as it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "convert/conversion_fixture.h"
#include "fixtures/area_file_builder.h"
#include "screen/key_code.h"
#include "support/test_world.h"
#include "support/tree_snapshot.h"

namespace tolvex::test {
namespace {

constexpr char kAreaFile[] = "NET/FIDO/AREAFILE.GE";
constexpr char kBatchFile[] = "NET/FIDO/RIDARUZU.BAT";
constexpr char kBackupFile[] = "NET/FIDO/AREAFILE.BAK";
constexpr char kJamArgument[] = "C:\\NET\\JAM";
constexpr char kJamPrefix[] = "C:\\NET\\JAM\\";

constexpr char kDamaged[] = "\r\nAREAFILE.GE is damaged !";
constexpr char kNoHudsonArea[] = "\r\nNo (more) HMB area's definded !";
constexpr char kTooLong[] = "\r\nCharacter size out of bounds.";

/// How a run must end; `converted` is the number of areas it converts.
struct Expected {
  int exitCode = 0;
  std::string standardError;
  int converted = 0;
};

Expected convertedAreas(int count) {
  return {0, "", count};
}
Expected damaged() {
  return {7, kDamaged, 0};
}

struct Case {
  std::string what;
  std::string areaFile;
  Expected expected;
};

/// A JAM base name that names one file in the JAM base directory and stands
/// on a batch line as one plain argument.
bool plainBaseName(const std::string& name) {
  if (name.empty() || name.size() > 8) return false;
  return std::all_of(name.begin(), name.end(), [](char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte >= 0x80 || std::isalnum(byte) ||
           std::string("!#$'()-@_`{}~").find(c) != std::string::npos;
  });
}

/// The checks of a converted AREAFILE.GE: the conversion fixture's (each
/// changed record converted whole, with its converter line), no byte outside
/// the records changed, and each converted record names a base inside the
/// JAM base directory; the number of converted records.
int checkConversion(const std::string& what, const std::string& before, const std::string& after,
                    const std::string& batch) {
  const int converted = expectConverterLines(what, before, after, batch);
  if (after.size() != before.size()) return converted;
  const DecodedAreaFile decoded = decodeAreaFile(before);
  std::vector<bool> inRecord(before.size(), false);
  for (const DecodedArea& area : decoded.areas) {
    const std::size_t offset = area.recordOffset;
    std::fill_n(inRecord.begin() + static_cast<std::ptrdiff_t>(offset), decoded.header.recordSize,
                true);
    if (before.compare(offset, decoded.header.recordSize, after, offset,
                       decoded.header.recordSize) == 0) {
      continue;
    }
    const std::string path =
        after.substr(offset + 112, after.find('\0', offset + 112) - offset - 112);
    EXPECT_TRUE(path.starts_with(kJamPrefix) &&
                plainBaseName(path.substr(std::string(kJamPrefix).size())))
        << what << ": " << path;
  }
  for (std::size_t i = 0; i < before.size(); ++i) {
    if (before[i] != after[i] && !inRecord[i]) {
      ADD_FAILURE() << what << ": byte " << i << " outside the records changed";
      break;
    }
  }
  return converted;
}

void runCase(const Case& c) {
  WorldOptions options;
  options.currentDirectory = "NET/FIDO";
  TestWorld world(options);
  world.root.writeFile("NET/FIDO/SETUP.GE", setupFileImage(2));
  world.root.writeFile(kAreaFile, c.areaFile);
  world.root.makeDirectory("NET/JAM");
  world.root.writeFile("NET/NODELIST.001", "; Nodelist for Friday");
  world.root.writeFile("KEEP.ME", "untouched");
  const TreeSnapshot before = snapshotTree(world.root.path());

  world.terminal.pushKeys({key::kF2, key::kEnter});
  const int exitCode = world.run({kJamArgument});
  EXPECT_EQ(exitCode, c.expected.exitCode) << c.what;
  EXPECT_EQ(world.standardError.text(), c.expected.standardError) << c.what;

  TreeSnapshot after = snapshotTree(world.root.path());
  const std::string areaFile = world.root.readFile(kAreaFile);
  const std::string batch = world.root.readFile(kBatchFile);
  int converted = 0;
  if (areaFile != c.areaFile) {
    EXPECT_EQ(world.root.readFile(kBackupFile), c.areaFile) << c.what;
    converted = checkConversion(c.what, c.areaFile, areaFile, batch);
  }
  EXPECT_EQ(converted, c.expected.converted) << c.what;
  // Nothing else on the drive changed: not the JAM base directory (its probe
  // files are gone), not its neighbours, no file anywhere else.
  for (const char* owned : {kAreaFile, kBatchFile, kBackupFile}) after.erase(owned);
  TreeSnapshot unchanged = before;
  unchanged.erase(kAreaFile);
  EXPECT_EQ(after, unchanged) << c.what;
  EXPECT_EQ(batch.empty(), converted == 0) << c.what;
}

// --- Header fields.

constexpr std::uint16_t kEdgeValues[] = {0, 1, 243, 244, 1024, 1025, 65535};

AreaFileBuilder twoHudsonAreas(std::uint16_t recordSize, std::uint16_t connectionCount) {
  AreaFileBuilder areas;
  areas.recordSize(recordSize).connectionCount(connectionCount);
  areas.add(hudsonArea("FIDO.SYSOP", 7)).add(hudsonArea("NETMAIL", 1));
  return areas;
}

/// A header word set to a value while the blocks keep their true layout: a
/// header that lies about the blocks behind it.
std::string withHeaderWord(std::string bytes, std::size_t at, std::uint16_t value) {
  bytes[at] = static_cast<char>(value & 0xFF);
  bytes[at + 1] = static_cast<char>(value >> 8);
  return bytes;
}

TEST(HostileAreaFile, HeaderFieldsAtTheirEdges) {
  std::vector<Case> cases;
  for (const std::uint16_t value : kEdgeValues) {
    const std::string v = std::to_string(value);
    // The first word is never looked at.
    cases.push_back({"first word " + v, twoHudsonAreas(244, 2).headerFirstWord(value).bytes(),
                     convertedAreas(2)});
    // A record too small for its fields is damage; a large one is read whole.
    cases.push_back({"record size " + v, twoHudsonAreas(value, 2).bytes(),
                     value < 244 ? damaged() : convertedAreas(2)});
    cases.push_back(
        {"connection count " + v, twoHudsonAreas(244, value).bytes(), convertedAreas(2)});
  }
  for (const Case& c : cases) runCase(c);
}

TEST(HostileAreaFile, AHeaderThatLiesAboutItsBlocks) {
  // Two blocks of 244 + 2 x 9 bytes: 524 bytes after the header.
  const std::string honest = twoHudsonAreas(244, 2).bytes();
  std::vector<Case> cases;
  for (const std::uint16_t value : kEdgeValues) {
    const std::string v = std::to_string(value);
    // No stride but the true one divides 524 into whole blocks here.
    if (value != 244) {
      cases.push_back({"record size " + v + " over 244-byte records",
                       withHeaderWord(honest, 2, value), damaged()});
    }
    cases.push_back(
        {"connection count " + v + " over 2 entries", withHeaderWord(honest, 4, value), damaged()});
  }
  // A record of 506 bytes makes the two blocks one: the first area is read
  // and converted, the second is the tail of its record.
  cases.push_back(
      {"record size 506 over two blocks", withHeaderWord(honest, 2, 506), convertedAreas(1)});
  for (const Case& c : cases) runCase(c);
}

// --- Tags.

AreaFileBuilder withTags(const std::vector<std::string>& tags, std::uint16_t recordSize = 300) {
  AreaFileBuilder areas;
  areas.recordSize(recordSize).connectionCount(1);
  std::uint16_t board = 1;
  for (const std::string& tag : tags) areas.add(hudsonArea(tag, board++));
  return areas;
}

/// A record's bytes from `from` to `to` (exclusive) set to one value.
std::string filled(std::string bytes, std::size_t from, std::size_t to, char value) {
  std::fill(bytes.begin() + static_cast<std::ptrdiff_t>(from),
            bytes.begin() + static_cast<std::ptrdiff_t>(to), value);
  return bytes;
}

TEST(HostileAreaFile, TagsMadeToBreakOut) {
  std::vector<std::string> everyByte;
  for (int first = 1; first < 256; first += 40) {
    std::string tag;
    for (int c = first; c < std::min(first + 40, 256); ++c) tag += static_cast<char>(c);
    everyByte.push_back(tag);
  }
  const std::vector<std::string> escapes = {"\x1B[2J\x1B[H",
                                            "\x1B]0;owned\x07",
                                            "\x1B[31mRED",
                                            "\x9B"
                                            "2J",
                                            "\r\nNEWLINE",
                                            "\x08\x08\x08X"};
  const std::vector<std::string> separators = {"..\\..\\X", "../../X", "C:\\X", "\\\\SRV\\X",
                                               "A\\B",      "D:",      "\\",    "/"};
  const std::vector<std::string> dots = {".", "..", "...", "A.B.C", ".HIDDEN", "TAIL."};
  const std::vector<std::string> metacharacters = {
      "%PATH%", "A&DEL *.*", "A|FORMAT", "A>NUL", "A<CON", "^", "\"Q\"",
      "A;B",    "A,B",       "A=B",      "A B",   "@ECHO", "%1"};
  const std::vector<std::string> reserved = {"CON", "NUL", "PRN", "AUX", "COM1", "LPT1", "CLOCK$"};

  const std::string fiftyOne = withTags({std::string(60, 'L'), "NETMAIL"}).bytes();
  // The tag runs over every field up to the message base type: 242 bytes
  // of 'A' (the options 0x4141 do not mark the area ignored), then the type
  // byte 1: a tag of 243 characters. Its list entry fits while the record
  // offset is short; a record beyond offset 99999 makes the entry too long
  // for the text services.
  const std::string toTheType = filled(withTags({"NETMAIL"}).bytes(), 6, 6 + 242, 'A');
  AreaFileBuilder farAreas = withTags({"NEAR", "FAR"});
  farAreas.connectionCount(11112);
  const std::size_t farRecord = farAreas.recordOffset(1);
  const std::string farTag = filled(farAreas.bytes(), farRecord, farRecord + 242, 'A');
  // A record of 300 bytes without any NUL is no Hudson area.
  const std::string noNul = filled(withTags({"WHOLE", "NETMAIL"}).bytes(), 6, 6 + 300, 'A');

  const std::vector<Case> cases = {
      {"every byte value", withTags(everyByte).bytes(),
       convertedAreas(static_cast<int>(everyByte.size()))},
      {"escape sequences", withTags(escapes).bytes(),
       convertedAreas(static_cast<int>(escapes.size()))},
      {"path separators", withTags(separators).bytes(),
       convertedAreas(static_cast<int>(separators.size()))},
      {"dots", withTags(dots).bytes(), convertedAreas(static_cast<int>(dots.size()))},
      {"batch metacharacters", withTags(metacharacters).bytes(),
       convertedAreas(static_cast<int>(metacharacters.size()))},
      {"DOS device names", withTags(reserved).bytes(),
       convertedAreas(static_cast<int>(reserved.size()))},
      {"51 bytes without NUL", fiftyOne, convertedAreas(2)},
      {"a tag up to the type field", toTheType, convertedAreas(1)},
      {"a tag up to the type field at offset 100314", farTag, {254, kTooLong, 0}},
      {"255 bytes without NUL", noNul, convertedAreas(1)},
      {"an empty tag", withTags({"", "NETMAIL"}).bytes(), convertedAreas(2)},
  };
  for (const Case& c : cases) runCase(c);
}

// --- Files cut short.

TEST(HostileAreaFile, TruncatedAtEveryLength) {
  AreaFileBuilder areas;
  areas.connectionCount(1).add(hudsonArea("FIDO.SYSOP", 7)).add(hudsonArea("NETMAIL", 1));
  const std::string whole = areas.bytes();
  const std::size_t block = 244 + 9;
  for (std::size_t length = 0; length <= whole.size(); ++length) {
    Expected expected = damaged();
    if (length == 6) expected = {0, kNoHudsonArea, 0};
    if (length == 6 + block) expected = convertedAreas(1);
    if (length == 6 + 2 * block) expected = convertedAreas(2);
    runCase({"length " + std::to_string(length), whole.substr(0, length), expected});
  }
}

}  // namespace
}  // namespace tolvex::test
