// gecho-sample: writes a sample GEcho setup to try tolvex on.
//
// The directory given on the command line plays drive C: (TOLVEX_DRIVE_C):
// GEcho lives in C:\GECHO with its SETUP.GE (revision 2) and an AREAFILE.GE
// of some thirty areas of every kind, as a small node's system would hold
// them: Hudson areas (netmail, bad mail, dupes, echoes), JAM areas whose
// bases exist in C:\FIDO\JAM, *.MSG areas with their directories, passthru
// and Squish areas, an area GEcho has marked removed and one whose extra
// options keep it from counting as a plain Hudson area. Every area has its
// links as connection entries. The Hudson areas' messages, a few hundred,
// are in the Hudson base in C:\FIDO\HUDSON, where SETUP.GE's Hudson path
// points; beside them the BBS's USERS.BBS and LASTREAD.BBS tell how far
// each user has read each board.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "fixtures/area_file_builder.h"
#include "fixtures/hudson_base_builder.h"
#include "sample_messages.h"
#include "sample_users.h"

namespace {

using namespace tolvex;
namespace fs = std::filesystem;

constexpr std::uint16_t kConnectionCount = 8;
constexpr std::size_t kSetupFileLength = 6144;
constexpr char kHudsonPath[] = "C:\\FIDO\\HUDSON\\";

// GEcho's area option bits (the record's word 227), an extra option and a
// link's status bit.
constexpr std::uint16_t kPassthruOption = 0x0004;
constexpr std::uint16_t kRemovedOption = 0x0010;
constexpr std::uint8_t kNoDupeCheck = 0x01;
constexpr std::uint8_t kNoExport = 0x02;

// The links of this node: its hub, the region's echo host, and points.
std::vector<ConnectionEntry> links(std::uint16_t seed) {
  std::vector<ConnectionEntry> entries = {
      {2, 301, 1, 0, 0},
      {2, 301, 712, 3, 0},
      {2, 301, static_cast<std::uint16_t>(100 + seed % 7), 0, 0},
      {2, 302, 5, 0, kNoExport}};
  if (seed % 3 == 0) entries.push_back({2, 301, 712, static_cast<std::uint16_t>(seed % 9 + 1), 0});
  return entries;
}

AreaSpec hudson(std::string tag, std::uint16_t board, std::string comment) {
  AreaSpec area = hudsonArea(std::move(tag), board);
  area.comment = std::move(comment);
  area.connections = links(board);
  return area;
}

AreaSpec ofType(AreaSpec area, std::uint8_t areaType) {
  area.areaType = areaType;
  area.connections.clear();
  return area;
}

AreaSpec jam(std::string tag, std::uint16_t board, std::string base, std::string comment) {
  AreaSpec area = jamArea(std::move(tag), board, "C:\\FIDO\\JAM\\" + base);
  area.comment = std::move(comment);
  area.connections = links(board);
  return area;
}

AreaSpec other(std::string tag, std::uint8_t format, std::string comment, std::uint16_t seed) {
  AreaSpec area = otherArea(std::move(tag), 0, format);
  area.comment = std::move(comment);
  area.connections = links(seed);
  return area;
}

std::vector<AreaSpec> sampleAreas() {
  std::vector<AreaSpec> areas;
  areas.push_back(ofType(hudson("NETMAIL", 1, "Netmail"), area_type::kNetmail));
  areas.push_back(ofType(hudson("BADMAIL", 2, "Bad echomail"), area_type::kBadEchomail));
  areas.push_back(ofType(hudson("DUPES", 3, "Duplicate messages"), area_type::kLocal));
  areas.push_back(ofType(hudson("PERSONAL", 4, "Mail to the sysop"), area_type::kPersonal));
  areas.push_back(hudson("FIDO.SYSOP", 10, "Fidonet sysops' chat"));
  areas.push_back(hudson("FIDONEWS", 11, "The Fidonet weekly news"));
  areas.push_back(jam("LINUX", 0, "LINUX", "Linux users"));
  areas.push_back(hudson("R34.ADVERTISE", 12, "Region 34 adverts"));
  areas.push_back(hudson("R34.SYSOP", 13, "Region 34 sysops"));
  areas.push_back(hudson("R34.GENERAL", 14, "Region 34 general chat"));
  areas.push_back(other("NET301.SYSOP", area_format::kMsg, "Net 301 sysops", 15));
  areas.push_back(hudson("ELIST", 15, "The echo list"));
  areas.push_back(hudson("COORD", 16, "Coordinators"));
  areas.push_back(jam("R34.LINUX", 201, "R34LINUX", "Region 34 Linux (converted earlier)"));
  areas.push_back(hudson("Z2.ELIST", 17, "Zone 2 echo list"));
  AreaSpec removed = hudson("OLD.ECHO", 18, "Dropped by the uplink");
  removed.options |= kRemovedOption;
  areas.push_back(removed);
  areas.push_back(other("FN.ARCHIVE", area_format::kMsg, "FidoNews archive", 16));
  AreaSpec passthru = other("FILEGATE", area_format::kPassthru, "File echo announcements", 17);
  passthru.options |= kPassthruOption;
  areas.push_back(passthru);
  areas.push_back(hudson("BBS_ADS", 19, "BBS adverts"));
  areas.push_back(hudson("MODEM", 20, "Modems and lines"));
  AreaSpec squish = other("GAMES", area_format::kSquish, "Door games", 18);
  squish.path = "C:\\FIDO\\SQUISH\\GAMES";
  areas.push_back(squish);
  areas.push_back(hudson("NET301.LOCAL", 21, "Net 301 local chat"));
  AreaSpec noDupes = hudson("R34.TEST", 22, "Region 34 test messages");
  noDupes.extraOptions = kNoDupeCheck;
  areas.push_back(noDupes);
  areas.push_back(jam("PROGRAMMING", 0, "PROGRAMM", "Programming"));
  areas.push_back(hudson("ASIAN_LINK", 23, "Asian link"));
  areas.push_back(hudson("C_ECHO", 24, "The C language"));
  AreaSpec gateway = other("INTERNET", area_format::kPassthru, "Gateway traffic", 19);
  gateway.options |= kPassthruOption;
  areas.push_back(gateway);
  areas.push_back(hudson("PASCAL", 25, "Pascal programming"));
  areas.push_back(other("LOCAL.NOTES", area_format::kMsg, "Sysop's notes", 20));
  areas.push_back(
      ofType(hudson("LOCAL.CHAT", 26, "Chat among this system's users"), area_type::kLocal));
  return areas;
}

void writeFile(const fs::path& path, const std::string& bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out.flush()) throw std::runtime_error("cannot write " + path.string());
}

// A DOS path below C:\ as a host path below the sample's root.
fs::path hostPathOf(const fs::path& root, const std::string& dosPath) {
  std::string relative = dosPath.substr(3);
  for (char& c : relative) {
    if (c == '\\') c = '/';
  }
  return root / relative;
}

// An empty JAM base: a header file with its signature and the three others.
void writeJamBase(const fs::path& root, const std::string& dosPath) {
  const fs::path base = hostPathOf(root, dosPath);
  std::string header(1024, '\0');
  header.replace(0, 4, std::string("JAM\0", 4));
  writeFile(base.string() + ".JHR", header);
  for (const char* extension : {".JDT", ".JDX", ".JLR"}) writeFile(base.string() + extension, "");
}

// What each Hudson area of the sample holds, by its type and tag.
SampleBoardKind boardKind(const AreaSpec& area) {
  switch (area.areaType) {
    case area_type::kNetmail:
      return SampleBoardKind::netmail;
    case area_type::kBadEchomail:
      return SampleBoardKind::badMail;
    case area_type::kPersonal:
      return SampleBoardKind::personal;
    case area_type::kLocal:
      return area.tag == "DUPES" ? SampleBoardKind::dupes : SampleBoardKind::local;
    default:
      return area.tag == "FIDONEWS" ? SampleBoardKind::newsletter : SampleBoardKind::echomail;
  }
}

void writeSampleHudsonBase(const fs::path& root, const std::vector<AreaSpec>& areas) {
  std::vector<SampleBoard> boards;
  for (const AreaSpec& area : areas) {
    if (area.format == area_format::kHudson) {
      boards.push_back({area.board, area.tag, boardKind(area)});
    }
  }
  const fs::path directory = hostPathOf(root, kHudsonPath);
  fs::create_directories(directory);
  HudsonFiles files = sampleHudsonBase(boards);
  const SampleUsers users = sampleUsers(files);
  files.lastRead = users.lastRead.bytes();
  writeHudsonBase(files, directory.string());
  writeFile(directory / user_file_layout::kUserFileName,
            users.users.bytes(UserFileLayout::records1016));
}

void writeSample(const fs::path& root) {
  const std::vector<AreaSpec> areas = sampleAreas();
  AreaFileBuilder builder;
  builder.connectionCount(kConnectionCount);
  for (const AreaSpec& area : areas) builder.add(area);
  std::string setup = setupFileImage(2, kSetupFileLength);
  putHudsonPath(setup, kHudsonPath);
  writeFile(root / "GECHO" / "SETUP.GE", setup);
  writeFile(root / "GECHO" / "AREAFILE.GE", builder.bytes());
  fs::create_directories(root / "FIDO" / "JAM");
  for (const AreaSpec& area : areas) {
    if (area.format == area_format::kJam) writeJamBase(root, area.path);
    if (area.format == area_format::kMsg) fs::create_directories(hostPathOf(root, area.path));
    if (area.format == area_format::kSquish) {
      fs::create_directories(hostPathOf(root, area.path).parent_path());
    }
  }
  writeSampleHudsonBase(root, areas);
}

constexpr char kUsage[] =
    "Usage: gecho-sample DIRECTORY\n"
    "Writes a sample GEcho setup into DIRECTORY, which plays drive C:\n"
    "(GEcho in C:\\GECHO, JAM bases in C:\\FIDO\\JAM, the Hudson base in\n"
    "C:\\FIDO\\HUDSON).\n";

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::string(argv[1]) == "--help") {
    std::cout << kUsage;
    return 0;
  }
  // An option it does not know is no directory to write into (a directory
  // whose name begins with "-" is named as "./-name").
  if (argc != 2 || argv[1][0] == '-') {
    std::cerr << kUsage;
    return 2;
  }
  try {
    writeSample(argv[1]);
  } catch (const std::exception& error) {
    std::cerr << "gecho-sample: " << error.what() << '\n';
    return 1;
  }
  return 0;
}
