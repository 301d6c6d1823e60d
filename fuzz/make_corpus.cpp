// Writes the fuzzers' seed corpora into the directory given on the command
// line: in areas/, small valid and broken GEcho setups, each as one input of
// the area file fuzzer (the length of SETUP.GE in two bytes, SETUP.GE, then
// AREAFILE.GE); in move/, small valid and broken Hudson bases, each as one
// input of the move fuzzer (hudson_fuzz_input.h).
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "fixtures/area_file_builder.h"
#include "fixtures/hudson_base_builder.h"
#include "fixtures/varied_hudson_base.h"
#include "hudson_fuzz_input.h"

namespace tolvex {
namespace {

// Builds every seed in memory with the test fixtures' builders, encodes it the way its fuzzer
// decodes it, and writes it to a file that bears the seed's name. main takes the area seeds
// through fuzzInput into one directory, and the move seeds through encodeHudsonFuzzInput into the
// other. Many broken seeds are a sound image that is cut or altered afterwards, so they change
// whenever the builders do. The encodings must stay the inverse of the fuzzers' decoding:
// otherwise the seeds still run, but no longer exercise what their names say.
struct Seed {
  const char* name;
  std::string setup;
  std::string areaFile;
};

// The low byte goes first: a setup of 300 bytes gives 0x2C, 0x01. The area fuzzer takes this
// length modulo the size of what follows plus one, which leaves it unchanged here, since the setup
// is part of what follows. A setup above 65535 bytes would not fit the prefix.
std::string fuzzInput(const Seed& seed) {
  const auto length = static_cast<unsigned>(seed.setup.size());
  std::string input = {static_cast<char>(length & 0xFF), static_cast<char>(length >> 8)};
  return input + seed.setup + seed.areaFile;
}

AreaFileBuilder mixedAreas() {
  AreaFileBuilder areas;
  areas.connectionCount(2)
      .add(hudsonArea("FIDO.SYSOP", 7))
      .add(hudsonArea("NETMAIL", 1))
      .add(jamArea("OLD.JAM", 150, "C:\\JAM\\OLDJAM"))
      .add(otherArea("MSG.AREA", 0, area_format::kMsg))
      .add(hudsonArea("R34.ADVERTISE", 12));
  return areas;
}

// Takes its own copy of the area and ors the flag in, so the other options stay as they were.
AreaSpec ignored(AreaSpec area) {
  area.options |= area_layout::kIgnoredAreaFlag;
  return area;
}

std::vector<Seed> seeds() {
  const std::string setup = setupFileImage(2, 16);
  const std::string mixed = mixedAreas().bytes();
  std::vector<Seed> list;
  list.push_back({"one-hudson-area", setup,
                  AreaFileBuilder().connectionCount(0).add(hudsonArea("NETMAIL", 1)).bytes()});
  list.push_back({"mixed-areas", setup, mixed});
  // Board 400 needs both bytes of the board number (0x0190), while 250 still fits in one.
  list.push_back({"ignored-and-high-board", setup,
                  AreaFileBuilder()
                      .connectionCount(1)
                      .add(ignored(hudsonArea("GONE", 400)))
                      .add(hudsonArea("BADMAIL", 250))
                      .add(hudsonArea("DUPES", 3))
                      .bytes()});
  // The two tags differ only in letter case, which DOS file names do not tell apart.
  list.push_back({"large-record", setup,
                  AreaFileBuilder()
                      .recordSize(300)
                      .connectionCount(3)
                      .add(hudsonArea("A.B.C", 2))
                      .add(hudsonArea("a.b.c", 4))
                      .bytes()});
  // A parent directory step, an escape sequence with batch file operators, 60 letters and a lone
  // dot: tags that cannot serve as DOS file names as they stand.
  list.push_back({"hostile-tags", setup,
                  AreaFileBuilder()
                      .connectionCount(0)
                      .add(hudsonArea("..\\X", 1))
                      .add(hudsonArea("\x1B[2J|*&>", 2))
                      .add(hudsonArea(std::string(60, 'T'), 3))
                      .add(hudsonArea(".", 4))
                      .bytes()});
  list.push_back({"tag-without-nul", setup,
                  AreaFileBuilder()
                      .recordSize(300)
                      .connectionCount(0)
                      .add(hudsonArea(std::string(299, 'N'), 5))
                      .bytes()});
  list.push_back(
      {"no-hudson-area", setup,
       AreaFileBuilder().connectionCount(0).add(jamArea("ONLY.JAM", 1, "C:\\JAM\\ONLY")).bytes()});
  // No area is added; the 243 bytes of 'x' take the place of one record of the size just set.
  list.push_back(
      {"record-too-small", setup,
       AreaFileBuilder().recordSize(243).connectionCount(0).bytes() + std::string(243, 'x')});
  list.push_back({"truncated", setup, mixed.substr(0, mixed.size() - 100)});
  // The kept bytes come from a file with two connections and five areas, so what the header
  // announces is absent.
  list.push_back({"header-only", setup, mixed.substr(0, 6)});
  list.push_back({"short-header", setup, mixed.substr(0, 5)});
  list.push_back({"wrong-revision", setupFileImage(3, 16), mixed});
  list.push_back({"short-setup", "\x02", mixed});
  return list;
}

struct MoveSeed {
  const char* name;
  fuzz::HudsonFuzzInput input;
};

// The braces fill HudsonFuzzInput in the order of its members; three of them share a type, so
// reordering them there would swap files without a compile error. The board must be 1 to 200 to
// survive encoding: 5 is stored as 4 and decoded as 5.
fuzz::HudsonFuzzInput moveInput(const HudsonFiles& files, unsigned board,
                                std::uint8_t choices = 0) {
  return {board, choices, files.info, files.index, files.header, files.text};
}

// Every kind of damage a header can hold, on one board.
HudsonFiles damagedHeaders() {
  HudsonBaseBuilder builder;
  HudsonMessage message;
  message.board = 5;
  message.text = echomailText({});
  builder.add(message);
  // The sound message added first gives blocksOfPrevious an earlier message to refer to. Each pass
  // overwrites the damage, so every later message has exactly one kind.
  for (const HeaderDamage damage :
       {HeaderDamage::blocksPastEnd, HeaderDamage::blocksOfPrevious, HeaderDamage::boardZero,
        HeaderDamage::boardAbove200, HeaderDamage::boardNotIndexed, HeaderDamage::dateUnreadable,
        HeaderDamage::timeUnreadable}) {
    message.damage = damage;
    builder.add(message);
  }
  return builder.files();
}

std::vector<MoveSeed> moveSeeds() {
  const HudsonFiles varied = variedHudsonBase().files();
  const HudsonFiles partlyFilled = variedHudsonBase().blockFill(100).files();
  std::vector<MoveSeed> list;
  list.push_back({"varied-netmail", moveInput(varied, varied_boards::kNetmail)});
  list.push_back({"varied-echomail", moveInput(varied, varied_boards::kEchomail)});
  list.push_back({"varied-hidden-seen-by", moveInput(varied, varied_boards::kHiddenSeenBy)});
  list.push_back({"varied-local", moveInput(varied, varied_boards::kLocal)});
  list.push_back({"moved-again", moveInput(varied, varied_boards::kEchomail, fuzz::kMoveAgain)});
  list.push_back(
      {"next-board-appended", moveInput(varied, varied_boards::kEchomail, fuzz::kAppendNextBoard)});
  list.push_back({"partly-filled-blocks", moveInput(partlyFilled, varied_boards::kEchomail)});
  list.push_back(
      {"users-and-pointers", moveInput(varied, varied_boards::kEchomail, fuzz::kWithUsers)});
  list.push_back({"damaged-headers", moveInput(damagedHeaders(), 5)});
  fuzz::HudsonFuzzInput noIndex = moveInput(varied, varied_boards::kEchomail);
  // An absent index is encoded as length 0xFFFF and the fuzzer adds no such file; an empty string
  // would give an empty file instead.
  noIndex.index.reset();
  list.push_back({"index-missing", noIndex});
  fuzz::HudsonFuzzInput cutHeader = moveInput(varied, varied_boards::kEchomail);
  cutHeader.header->pop_back();
  list.push_back({"header-not-whole-records", cutHeader});
  fuzz::HudsonFuzzInput fewerHeaders = moveInput(varied, varied_boards::kEchomail);
  // Drops one whole record, so the remaining headers stay aligned while the index is left as it
  // was. The header must hold at least one record, or the unsigned subtraction wraps.
  fewerHeaders.header->resize(fewerHeaders.header->size() - hudson_layout::kHeaderRecordSize);
  list.push_back({"fewer-headers-than-index", fewerHeaders});
  list.push_back({"empty-base", moveInput(HudsonBaseBuilder().files(), 1)});
  return list;
}

bool writeSeed(const std::filesystem::path& path, const std::string& bytes) {
  // Binary mode keeps line end bytes from being translated on platforms that do so.
  std::ofstream out(path, std::ios::binary);
  out << bytes;
  if (!out) std::fprintf(stderr, "fuzz-corpus: cannot write %s\n", path.c_str());
  return static_cast<bool>(out);
}

}  // namespace
}  // namespace tolvex

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: fuzz-corpus DIRECTORY\n");
    return 2;
  }
  const std::filesystem::path areas = std::filesystem::path(argv[1]) / "areas";
  const std::filesystem::path move = std::filesystem::path(argv[1]) / "move";
  // With an error code the calls do not throw. A directory that could not be made shows up below,
  // when its seeds fail to open.
  std::error_code error;
  std::filesystem::create_directories(areas, error);
  std::filesystem::create_directories(move, error);
  bool written = true;
  for (const tolvex::Seed& seed : tolvex::seeds()) {
    written = tolvex::writeSeed(areas / seed.name, tolvex::fuzzInput(seed)) && written;
  }
  for (const tolvex::MoveSeed& seed : tolvex::moveSeeds()) {
    // The write stands before written, so && cannot skip it: one failure still lets the remaining
    // seeds be written, and the result stays false.
    written =
        tolvex::writeSeed(move / seed.name, tolvex::fuzz::encodeHudsonFuzzInput(seed.input)) &&
        written;
  }
  return written ? 0 : 1;
}
