// tolvex-areas: lists every area of a GEcho area file as a table.
//
// What a sysop wants to see before and after a conversion: for each area its
// tag, board number, message base format, path, whether GEcho has marked it
// removed (tolvex ignores such areas), and whether its fields disagree, as a
// record whose rewrite was cut short may leave them. The file is given as a host path;
// its texts are code page 437 and are shown as the screen shows file text,
// control bytes as their glyphs so that no tag can act on the terminal.
#include <algorithm>
#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "formats/gecho/area_layout.h"
#include "formats/hudson/hudson_layout.h"
#include "outcome.h"
#include "text/code_page.h"
#include "version.h"

namespace {

using namespace tolvex;

// The exit codes.
constexpr int kExitDone = 0;
constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;

/// The end of a run a step decided on: its exit code and what it tells.
struct AreasEnd {
  int exitCode = kExitDone;
  std::string message;
};

/// Ends the run: the message on standard error, after the program's name;
/// the exit code.
int endRun(const AreasEnd& end) {
  std::cerr << "tolvex-areas: " << end.message << '\n';
  return end.exitCode;
}

constexpr char kUsage[] =
    "Usage: tolvex-areas AREAFILE.GE\n"
    "       tolvex-areas --help | --version\n"
    "Lists every area of a GEcho area file: tag, board, format, path, whether\n"
    "the area is marked removed (tolvex ignores removed areas and offers only\n"
    "Hudson areas whose extra options are clear), and under Check the fields\n"
    "that disagree: a Hudson area with a board above 200, a JAM area without\n"
    "a path.\n";

std::string formatName(const DecodedArea& area) {
  static const char* const kNames[] = {"passthru", "Hudson", "*.MSG", "JAM", "PCBoard", "Squish"};
  std::string name = area.format < std::size(kNames) ? kNames[area.format]
                                                     : "format " + std::to_string(area.format);
  const unsigned extraOptions = area.messageBaseType >> 8;
  if (extraOptions != 0) {
    char extra[16];
    std::snprintf(extra, sizeof extra, " +%02X", extraOptions);
    name += extra;
  }
  return name;
}

// What disagrees in a record: a Hudson area cannot have a board above 200,
// and a JAM area needs the path of its base. A rewrite cut short between its
// fields leaves such a record.
std::string disagreement(const DecodedArea& area) {
  if (area.format == area_format::kHudson && area.board > hudson_layout::kLastBoard) {
    return "board above 200";
  }
  if (area.format == area_format::kJam && trimRight(area.path).empty()) return "no path";
  return "";
}

std::string padded(const std::string& text, std::size_t width, const HostEncoding& encoding) {
  const std::size_t shown = columnsOf(text, encoding.utf8());
  return shown >= width ? text : text + std::string(width - shown, ' ');
}

struct Row {
  std::string tag, board, format, path, removed, check;
};

// Columns are as wide as their longest entry, counted in characters.
void printTable(const DecodedAreaFile& file, const HostEncoding& encoding) {
  // The path comes last: a conversion changes paths, and a listing before
  // and after it must line up for the other columns.
  std::vector<Row> rows = {{"Tag", "Board", "Format", "Path", "Removed", "Check"}};
  for (const DecodedArea& area : file.areas) {
    rows.push_back({encoding.glyphsToHost(area.tag.view()), std::to_string(area.board),
                    formatName(area), encoding.glyphsToHost(area.path.view()),
                    area.ignored() ? "removed" : "", disagreement(area)});
  }
  std::size_t tagWidth = 0, formatWidth = 0, removedWidth = 0, checkWidth = 0;
  for (const Row& row : rows) {
    tagWidth = std::max(tagWidth, columnsOf(row.tag, encoding.utf8()));
    formatWidth = std::max(formatWidth, columnsOf(row.format, encoding.utf8()));
    removedWidth = std::max(removedWidth, columnsOf(row.removed, encoding.utf8()));
    checkWidth = std::max(checkWidth, columnsOf(row.check, encoding.utf8()));
  }
  for (const Row& row : rows) {
    std::string line = padded(row.tag, tagWidth, encoding) + "  " +
                       std::string(5 - std::min<std::size_t>(5, row.board.size()), ' ') +
                       row.board + "  " + padded(row.format, formatWidth, encoding) + "  " +
                       padded(row.removed, removedWidth, encoding) + "  " +
                       padded(row.check, checkWidth, encoding) + "  " + row.path;
    line.erase(line.find_last_not_of(' ') + 1);
    std::cout << line << '\n';
  }
}

// Whether the header could be read and gives a record size the areas can be
// read with: without it there is no table to show.
bool headerUsable(const DecodedAreaFile& file, std::size_t length) {
  return length >= area_layout::kHeaderSize &&
         file.header.recordSize >= area_layout::kMinimumRecordSize;
}

std::string damageReason(const DecodedAreaFile& file, std::size_t length) {
  if (length < area_layout::kHeaderSize) return "it is shorter than its 6-byte header";
  if (!headerUsable(file, length)) {
    return "its record size " + std::to_string(file.header.recordSize) + " is below " +
           std::to_string(area_layout::kMinimumRecordSize) + " bytes";
  }
  return "its last area block is incomplete";
}

// The bytes of the area file at a host path.
Outcome<std::string, AreasEnd> readAreaFile(const std::string& path) {
  std::error_code error;
  if (std::filesystem::is_directory(path, error)) {
    return AreasEnd{kExitFailure, path + " is a directory, not an area file"};
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    const int openError = errno;
    return AreasEnd{kExitFailure, "cannot read " + path + ": " + std::strerror(openError)};
  }
  std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  if (in.bad()) return AreasEnd{kExitFailure, "cannot read " + path};
  return bytes;
}

}  // namespace

int main(int argc, char** argv) {
  std::setlocale(LC_ALL, "");
  if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
    std::cout << kUsage;
    return kExitDone;
  }
  if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
    std::cout << "tolvex-areas " << HostEncoding::fromLocale().toHostReadable(kVersionText) << '\n';
    return kExitDone;
  }
  if (argc != 2) {
    std::cerr << kUsage;
    return kExitUsage;
  }
  const std::string path = argv[1];
  Outcome<std::string, AreasEnd> read = readAreaFile(path);
  if (read.ended()) return endRun(read.end());
  const std::string& bytes = read.value();

  const DecodedAreaFile file = decodeAreaFile(bytes);
  if (headerUsable(file, bytes.size())) printTable(file, HostEncoding::fromLocale());
  if (file.damaged) {
    std::cout.flush();
    return endRun({kExitFailure, path + " is damaged: " + damageReason(file, bytes.size())});
  }
  return kExitDone;
}
