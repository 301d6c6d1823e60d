// A GEcho setup in a TestWorld, converted by whole runs or phase by phase.
//
// GEcho lives in C:\GECHO, which is the current directory, and the JAM bases
// go to C:\FIDO\JAM. The area file is built with the area file builder, so
// every byte the conversion must not touch holds real content.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "convert/texts.h"
#include "fixtures/area_file_builder.h"
#include "support/faulty_file_system.h"
#include "support/test_world.h"
#include "text/failure.h"

namespace tolvex::test {

inline const std::string kJamDirectory = "C:\\FIDO\\JAM";
inline const std::string kAreaFile = "GECHO/AREAFILE.GE";
inline const std::string kBatchFile = "GECHO/RIDARUZU.BAT";
/// The temporary names of the files a run stages.
inline const char* const kTemporaries[] = {"GECHO/RIDARUZU.$$$", "GECHO/RIDARUZU.BK$",
                                           "GECHO/AREAFILE.BK$"};
/// The second temporary names, under which a run makes its file while the
/// temporary name holds a leftover.
inline const char* const kSecondTemporaries[] = {"GECHO/RIDARUZU.$1$", "GECHO/RIDARUZU.B1$",
                                                 "GECHO/AREAFILE.B1$"};
/// The end of the line the selection screen shows on row 22 once the areas
/// are counted: a run waits for it before its keys.
inline constexpr char kCountLine[] = "HMB area's found";

/// Hudson areas ALPHA01, ALPHA02, ... on boards first, first + 1, ...
inline std::vector<AreaSpec> numberedHudsonAreas(int count, std::uint16_t firstBoard = 1) {
  std::vector<AreaSpec> areas;
  for (int i = 0; i < count; ++i) {
    const std::string number = (i < 9 ? "0" : "") + std::to_string(i + 1);
    areas.push_back(hudsonArea("ALPHA" + number, static_cast<std::uint16_t>(firstBoard + i)));
  }
  return areas;
}

/// The JAM base path the reader derives for a short tag without ".".
inline std::string jamPathOf(const std::string& tag) {
  return kJamDirectory + "\\" + tag;
}

class ConversionWorld {
 public:
  /// Started in the GEcho directory, or in another directory of drive C:
  /// with GE naming the GEcho directory.
  explicit ConversionWorld(WorldOptions options = {}, std::string currentDirectory = "GECHO")
      : world(withGechoDirectory(options, currentDirectory)),
        currentDirectory_(std::move(currentDirectory)) {}

  /// Writes SETUP.GE, the area file and the JAM base directory.
  void writeSetup(const AreaFileBuilder& builder) {
    world.root.writeFile("GECHO/SETUP.GE", setupFileImage(2));
    world.root.writeFile(kAreaFile, builder.bytes());
    world.root.makeDirectory("FIDO/JAM");
    original = builder.bytes();
  }
  void writeSetup(const std::vector<AreaSpec>& areas, std::uint16_t recordSize = 244) {
    AreaFileBuilder builder;
    builder.recordSize(recordSize).connectionCount(3);
    for (const AreaSpec& area : areas) builder.add(area);
    offsets.clear();
    for (std::size_t i = 0; i < areas.size(); ++i) offsets.push_back(builder.recordOffset(i));
    writeSetup(builder);
  }

  /// A whole run on the JAM base directory with keys queued before it.
  int run(std::initializer_list<KeyCode> keys) {
    world.terminal.pushKeys(keys);
    return world.run({jamDirectory});
  }

  /// The phases one by one, as the driver runs them, so that the screen can
  /// be seen after the conversion; `beforeUpdate` runs after the selection,
  /// `beforeCommit` after the batch file writer.
  int runPhases(std::initializer_list<KeyCode> keys, const std::function<void()>& beforeUpdate = {},
                const std::function<void()>& beforeCommit = {}) {
    world.terminal.pushKeys(keys);
    Program& program = *world.program;
    world.services->failures.install(
        [&program](const Failure& failure) { program.failureHandler(failure); });
    try {
      if (const std::optional<RunEnd> end = program.readConversion(ShortString(jamDirectory))) {
        return program.endRun(*end);
      }
      program.selectAreas();
      selectionScreen = world.console->screen();
      if (beforeUpdate) beforeUpdate();
      program.updateAreaFile();
      program.writeBatchFile();
      if (beforeCommit) beforeCommit();
      program.commitConversion();
    } catch (const ProgramExit& exit) {
      return exit.exitCode;
    }
    return 0;
  }

  /// Routes the run's file services through a FaultyFileSystem over the
  /// world's real files (before the run).
  FaultyFileSystem& useFaultyHost() {
    faulty = std::make_unique<FaultyFileSystem>(*world.realHost);
    world.useHost(*faulty);
    return *faulty;
  }

  std::string areaFile() const { return world.root.readFile(kAreaFile); }
  /// RIDARUZU.BAT, in the current directory.
  std::string batchFile() const { return world.root.readFile(currentDirectory_ + "/RIDARUZU.BAT"); }
  bool exists(const std::string& relative) const { return world.root.exists(relative); }

  // Declared first, so that the world's services, which use it, go first.
  std::unique_ptr<FaultyFileSystem> faulty;
  TestWorld world;
  /// The JAM base directory of the command line.
  std::string jamDirectory = kJamDirectory;
  std::string original;
  std::vector<std::uint32_t> offsets;
  ScreenBuffer selectionScreen;

 private:
  static WorldOptions withGechoDirectory(WorldOptions options,
                                         const std::string& currentDirectory) {
    options.currentDirectory = currentDirectory;
    if (currentDirectory != "GECHO") options.environment.push_back(kGechoVariable);
    return options;
  }

  static constexpr char kGechoVariable[] = "GE=C:\\GECHO";
  std::string currentDirectory_;
};

/// The record offsets of the bytes the conversion may change in one record.
inline bool mayChange(std::size_t offsetInRecord) {
  return (offsetInRecord >= 112 && offsetInRecord < 163) || offsetInRecord == 224 ||
         offsetInRecord == 225 || offsetInRecord == 242;
}

/// The little-endian word at a file offset.
inline std::uint16_t wordIn(const std::string& bytes, std::size_t at) {
  return static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[at]) |
                                    static_cast<unsigned char>(bytes[at + 1]) << 8);
}

/// The converter lines of a batch file: its lines that call ZELCONV.
inline std::vector<std::string> converterLinesOf(const std::string& batch) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = batch.find("\r\n", start);
    const std::string line = batch.substr(start, end == std::string::npos ? end : end - start);
    if (line.starts_with("ZELCONV ")) lines.push_back(line);
    if (end == std::string::npos) return lines;
    start = end + 2;
  }
}

/// A batch file as tolvex writes it, with these converter lines.
inline std::string batchFileWith(const std::vector<std::string>& lines) {
  std::string text = "@ECHO OFF\r\nREM Batch created by TOLVEX version 1.11 \xE1\r\nREM " +
                     bannerLine2().str() + "\r\n";
  for (const std::string& line : lines) text += "\r\n" + line;
  return text + "\r\n\r\nREM eof - ZUDAZORO.BAT";
}

/// How AREAFILE.GE and RIDARUZU.BAT must agree after a run.
struct Agreement {
  /// Every converter line names a converted record: the run that wrote the
  /// batch file completed its rewrite.
  bool everyLineConverted = false;
  /// A write that stored only part of a record's changed span may have left
  /// that one record part-written (still of Hudson type): it needs no line.
  bool partWrittenRecord = false;
};

/// The one check of a run's AREAFILE.GE against its RIDARUZU.BAT, for every
/// test that converts: every record that changed is converted whole
/// (message base type 3; no byte changed but the three fields) and has its
/// converter line, with the old board and the new path; the number of
/// converted records.
inline int expectConverterLines(const std::string& what, const std::string& before,
                                const std::string& after, const std::string& batch,
                                const Agreement& agreement = {}) {
  EXPECT_EQ(after.size(), before.size()) << what;
  if (after.size() != before.size()) return 0;
  const DecodedAreaFile decoded = decodeAreaFile(before);
  std::vector<std::string> lines = converterLinesOf(batch);
  int converted = 0;
  int partWritten = 0;
  for (const DecodedArea& area : decoded.areas) {
    const std::size_t offset = area.recordOffset;
    const std::size_t size = decoded.header.recordSize;
    if (before.compare(offset, size, after, offset, size) == 0) continue;
    for (std::size_t i = 0; i < size; ++i) {
      if (!mayChange(i) && before[offset + i] != after[offset + i]) {
        ADD_FAILURE() << what << ": byte " << i << " of the record at " << offset << " changed";
        break;
      }
    }
    if (after[offset + 242] != 3 && agreement.partWrittenRecord && partWritten == 0) {
      ++partWritten;
      continue;
    }
    ++converted;
    EXPECT_EQ(after[offset + 242], 3) << what << ": record at " << offset << " half converted";
    const std::string path =
        after.substr(offset + 112, after.find('\0', offset + 112) - offset - 112);
    const std::string line = "ZELCONV " + std::to_string(wordIn(before, offset + 224)) + " " + path;
    const auto found = std::find(lines.begin(), lines.end(), line);
    EXPECT_NE(found, lines.end()) << what << ": no converter line " << line;
    if (found != lines.end()) lines.erase(found);
  }
  if (agreement.everyLineConverted) {
    for (const std::string& line : lines)
      ADD_FAILURE() << what << ": no converted area for " << line;
  }
  return converted;
}

}  // namespace tolvex::test
