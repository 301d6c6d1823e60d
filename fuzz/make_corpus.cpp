// Writes the fuzzer's seed corpus: small valid and broken GEcho setups, each
// as one fuzz input (the length of SETUP.GE in two bytes, SETUP.GE, then
// AREAFILE.GE), one file per setup in the directory given on the command line.
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "fixtures/area_file_builder.h"

namespace tolvex {
namespace {

struct Seed {
  const char* name;
  std::string setup;
  std::string areaFile;
};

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
  list.push_back({"ignored-and-high-board", setup,
                  AreaFileBuilder()
                      .connectionCount(1)
                      .add(ignored(hudsonArea("GONE", 400)))
                      .add(hudsonArea("BADMAIL", 250))
                      .add(hudsonArea("DUPES", 3))
                      .bytes()});
  list.push_back({"large-record", setup,
                  AreaFileBuilder()
                      .recordSize(300)
                      .connectionCount(3)
                      .add(hudsonArea("A.B.C", 2))
                      .add(hudsonArea("a.b.c", 4))
                      .bytes()});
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
  list.push_back(
      {"record-too-small", setup,
       AreaFileBuilder().recordSize(243).connectionCount(0).bytes() + std::string(243, 'x')});
  list.push_back({"truncated", setup, mixed.substr(0, mixed.size() - 100)});
  list.push_back({"header-only", setup, mixed.substr(0, 6)});
  list.push_back({"short-header", setup, mixed.substr(0, 5)});
  list.push_back({"wrong-revision", setupFileImage(3, 16), mixed});
  list.push_back({"short-setup", "\x02", mixed});
  return list;
}

}  // namespace
}  // namespace tolvex

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: fuzz-corpus DIRECTORY\n");
    return 2;
  }
  for (const tolvex::Seed& seed : tolvex::seeds()) {
    std::ofstream out(std::string(argv[1]) + "/" + seed.name, std::ios::binary);
    out << tolvex::fuzzInput(seed);
    if (!out) {
      std::fprintf(stderr, "fuzz-corpus: cannot write %s\n", seed.name);
      return 1;
    }
  }
  return 0;
}
