// libFuzzer target: whole runs of tolvex on arbitrary SETUP.GE and
// AREAFILE.GE contents, in memory, with every area tagged by F2 and Enter.
//
// The input's first two bytes (little-endian) give the length of SETUP.GE,
// taken from what follows; the rest is AREAFILE.GE. Besides crashes, hangs,
// leaks and undefined behaviour, each run is checked for what no input may
// cause: an exit code the program does not document, a changed length of
// AREAFILE.GE, a change outside the three converted fields of a record, a
// converted record without its converter line or backup, and files left
// behind anywhere but RIDARUZU.BAT, RIDARUZU.BAK and AREAFILE.BAK.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <string_view>

#include "convert/program.h"
#include "dos/services.h"
#include "fixtures/area_file_builder.h"
#include "screen/console.h"
#include "screen/text_output.h"
#include "support/memory_file_system.h"
#include "support/scripted_terminal.h"

namespace tolvex {
namespace {

constexpr char kDrive[] = "/c";
constexpr char kGechoDirectory[] = "/c/FIDO";
constexpr char kSetupFile[] = "/c/FIDO/SETUP.GE";
constexpr char kAreaFile[] = "/c/FIDO/AREAFILE.GE";
constexpr char kBatchFile[] = "/c/FIDO/RIDARUZU.BAT";
constexpr char kBackupFile[] = "/c/FIDO/AREAFILE.BAK";
constexpr char kJamDirectory[] = "/c/JAM";

[[noreturn]] void violated(const char* what) {
  std::fprintf(stderr, "tolvex fuzz: %s\n", what);
  std::abort();
}

bool documentedExitCode(int code) {
  return (code >= 0 && code <= 9) || code == 254;
}

/// Whether a byte of a record may change when the area is converted: the
/// message base path, the board number and the message base type.
bool convertibleByte(std::size_t offsetInRecord) {
  return (offsetInRecord >= area_layout::kMessageBasePathOffset &&
          offsetInRecord <
              area_layout::kMessageBasePathOffset + area_layout::kMessageBasePathSize) ||
         offsetInRecord == area_layout::kBoardNumberOffset ||
         offsetInRecord == area_layout::kBoardNumberOffset + 1 ||
         offsetInRecord == area_layout::kMessageBaseTypeOffset;
}

std::uint16_t wordIn(const std::string& bytes, std::size_t at) {
  return static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[at]) |
                                    static_cast<unsigned char>(bytes[at + 1]) << 8);
}

/// A converted area file: only the converted fields of whole records
/// changed, and every record whose board or type changed has its converter
/// line (old board, new path) in the batch file.
void checkConversion(const std::string& before, const std::string& after,
                     const std::string& batch) {
  const DecodedAreaFile decoded = decodeAreaFile(before);
  std::size_t checkedUpTo = 0;
  for (const DecodedArea& area : decoded.areas) {
    const std::size_t offset = area.recordOffset;
    for (std::size_t i = checkedUpTo; i < offset; ++i) {
      if (before[i] != after[i]) violated("a byte outside the records changed");
    }
    for (std::size_t i = 0; i < decoded.header.recordSize; ++i) {
      if (before[offset + i] != after[offset + i] && !convertibleByte(i)) {
        violated("a record byte outside the converted fields changed");
      }
    }
    checkedUpTo = offset + decoded.header.recordSize;
    const std::size_t boardAt = offset + area_layout::kBoardNumberOffset;
    const std::size_t typeAt = offset + area_layout::kMessageBaseTypeOffset;
    if (wordIn(before, boardAt) == wordIn(after, boardAt) && before[typeAt] == after[typeAt]) {
      continue;
    }
    const std::size_t pathAt = offset + area_layout::kMessageBasePathOffset;
    const std::string path = after.substr(pathAt, after.find('\0', pathAt) - pathAt);
    const std::string line = "ZELCONV " + std::to_string(wordIn(before, boardAt)) + " " + path;
    // Converter lines are followed by the batch file's closing lines.
    if (batch.find("\r\n" + line + "\r\n") == std::string::npos) {
      violated("a converted record has no converter line");
    }
  }
  for (std::size_t i = checkedUpTo; i < before.size(); ++i) {
    if (before[i] != after[i]) violated("a byte outside the records changed");
  }
}

void runOnce(std::string_view setup, std::string_view areaFile) {
  test::MemoryFileSystem disk(kGechoDirectory);
  disk.addDirectory(kJamDirectory);
  disk.addFile(kSetupFile, std::string(setup));
  disk.addFile(kAreaFile, std::string(areaFile));

  int exitCode = 0;
  {
    Services services(disk, Environment({std::string("TOLVEX_DRIVE_C=") + kDrive}),
                      HostEncoding(true));
    test::ScriptedTerminal terminal;
    CapturedOutput standardOutput;
    CapturedOutput standardError;
    Console console(services.failures, terminal, standardOutput);
    Program program(services, console, standardError);
    terminal.pushKeys({key::kF2, key::kEnter});
    exitCode = program.run({"C:\\JAM"});
  }
  if (!documentedExitCode(exitCode)) violated("an exit code the program does not document");

  const std::string before(areaFile);
  const std::string& after = *disk.fileBytes(kAreaFile);
  if (after.size() != before.size()) violated("AREAFILE.GE changed its length");
  if (after != before) {
    const std::string* batch = disk.fileBytes(kBatchFile);
    const std::string* backup = disk.fileBytes(kBackupFile);
    if (batch == nullptr) violated("AREAFILE.GE converted without RIDARUZU.BAT");
    if (backup == nullptr || *backup != before) violated("AREAFILE.BAK is not the file as it was");
    checkConversion(before, after, *batch);
  }
  const std::set<std::string> allowed = {kSetupFile, kAreaFile, kBatchFile, kBackupFile,
                                         "/c/FIDO/RIDARUZU.BAK"};
  for (const std::string& path : disk.files()) {
    if (!allowed.contains(path)) violated("a file was left behind");
  }
}

}  // namespace
}  // namespace tolvex

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const std::string_view input(reinterpret_cast<const char*>(data) + 2, size - 2);
  const std::size_t setupLength = (data[0] | (data[1] << 8)) % (input.size() + 1);
  tolvex::runOnce(input.substr(0, setupLength), input.substr(setupLength));
  return 0;
}
