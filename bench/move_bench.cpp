// The move's figures: build/tolvex-move run as the sysop runs it, on bases
// written for the purpose, timed from its start to its end.
//
// The floor beside the whole move writes what the move leaves, the same
// files of the same sizes, with as many flushes of each file and directory
// as the move makes (counted in a run of the move in this process, through
// the test suite's counting file system), each flush after its share of the
// file's bytes. The move must also read the Hudson base and check and map
// every message; the floor does none of that, so the ratio tells what the
// job costs beyond its unavoidable writes.
#include "move_bench.h"

#include <fcntl.h>
#include <malloc.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench_timing.h"
#include "dos/environment.h"
#include "dos/host_file_system.h"
#include "fixtures/hudson_base_builder.h"
#include "formats/jam/jam_date.h"
#include "formats/jam/jam_layout.h"
#include "move/move_program.h"
#include "support/built_programs.h"
#include "support/faulty_file_system.h"
#include "support/temp_dir.h"
#include "text/code_page.h"

namespace tolvex::bench {
namespace {

namespace fs = std::filesystem;

constexpr int kMoveRepetitions = 3;
constexpr int kAppendRepetitions = 5;
constexpr unsigned kLimitMessages = 30000;
constexpr unsigned kBoards = 200;
constexpr unsigned kLargeBase = 10000;
constexpr unsigned kSmallBase = 100;
constexpr unsigned kAppendedBoard = 150;
constexpr std::size_t kChunk = 64 * 1024;

// --- The Hudson bases.

/// Lines to cut texts from: code page 437 prose in lines of a reader's width.
const std::string& fillerText() {
  static const std::string text = [] {
    std::string lines;
    for (int i = 0; lines.size() < 4 * 1024; ++i) {
      lines += "Line " + std::to_string(i) +
               " of a message that the Hudson base kept for years, gr\x81\xe1t euch.\r";
    }
    return lines;
  }();
  return text;
}

/// An echomail text of exactly `size` bytes (at least its kludges and lines).
std::string echomailOfSize(std::size_t size, unsigned serial) {
  EchomailParts parts;
  parts.msgid = "2:301/712 " + std::to_string(10000000 + serial);
  parts.body.clear();
  const std::size_t frame = echomailText(parts).size();
  parts.body = fillerText().substr(0, size > frame ? size - frame : 0);
  return echomailText(parts);
}

/// Every 97th message of the bases is deleted.
constexpr bool deletedSerial(unsigned serial) {
  return serial % 97 == 0;
}

/// A message of a board, its text of one to three blocks.
HudsonMessage boardMessage(std::uint8_t board, unsigned serial) {
  static constexpr unsigned kBlocks[] = {1, 2, 2, 3, 2, 1, 2, 3, 2, 3};
  HudsonMessage message;
  message.board = board;
  message.subject = "Message " + std::to_string(serial);
  message.postDate = "0" + std::to_string(1 + serial % 9) + "-1" + std::to_string(serial % 10) +
                     "-9" + std::to_string(serial % 10);
  const unsigned blocks = kBlocks[serial % std::size(kBlocks)];
  message.text = echomailOfSize(blocks * 255 - serial % 50, serial);
  if (deletedSerial(serial)) message.msgAttr = hudson_msg_attr::kDeleted;
  return message;
}

/// Adds a board's next message, every third a reply to the board's one
/// before; whether it is movable (not deleted).
bool addBoardMessage(HudsonBaseBuilder& builder, std::uint8_t board, unsigned& serial,
                     std::uint16_t& previous) {
  HudsonMessage message = boardMessage(board, serial);
  const bool movable = !deletedSerial(serial);
  const std::uint16_t number = builder.add(std::move(message));
  if (previous != 0 && serial % 3 == 0) builder.linkReply(previous, number);
  previous = number;
  ++serial;
  return movable;
}

/// The base at the format's limits: 30,000 messages over 200 boards, tossed
/// in turn, MSGTXT.BBS of some 63,000 blocks.
HudsonFiles limitBase() {
  HudsonBaseBuilder builder;
  unsigned serial = 1;
  std::vector<std::uint16_t> previous(kBoards + 1, 0);
  for (unsigned round = 0; round < kLimitMessages / kBoards; ++round) {
    for (unsigned board = 1; board <= kBoards; ++board) {
      addBoardMessage(builder, static_cast<std::uint8_t>(board), serial, previous[board]);
    }
  }
  return builder.files();
}

/// The messages of the base at the limits that are not deleted.
unsigned limitBaseMovable() {
  unsigned movable = 0;
  for (unsigned serial = 1; serial <= kLimitMessages; ++serial) movable += !deletedSerial(serial);
  return movable;
}

/// Runs a step in a child process of its own, so that what it builds does
/// not raise this process's peak memory: a program started later inherits
/// that peak in its figure (the kernel keeps a process's peak across exec,
/// and a child starts with its parent's).
void inChildProcess(const std::function<void()>& step) {
  const pid_t child = fork();
  if (child < 0) throw std::runtime_error("fork failed");
  if (child == 0) {
    int code = 0;
    try {
      step();
    } catch (const std::exception& error) {
      std::fprintf(stderr, "tolvex-bench: %s\n", error.what());
      code = 1;
    }
    std::fflush(nullptr);
    _exit(code);
  }
  int status = 0;
  waitpid(child, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    throw std::runtime_error("writing a Hudson base failed");
  }
}

// --- Runs of the program.

struct ProgramRun {
  int exitCode = -1;
  double milliseconds = 0;
  double peakMib = 0;
};

/// Runs build/tolvex-move in a directory, drive C: mapped to `root`. It is
/// started by fork and exec rather than vfork, so that its peak memory
/// counts this process's memory only as large as it is now, not as large as
/// it ever was.
ProgramRun runProgram(const std::vector<std::string>& arguments, const std::string& directory,
                      const std::string& root, const std::string& outputFile) {
  const std::string program = test::builtProgram("tolvex-move");
  std::vector<std::string> words = {program};
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  std::string drive = "TOLVEX_DRIVE_C=" + root;
  std::string locale = "LC_ALL=C.UTF-8";
  char* environment[] = {drive.data(), locale.data(), nullptr};
  const int output = ::open(outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (output < 0) throw std::runtime_error("cannot create " + outputFile);
  malloc_trim(0);

  const Clock::time_point start = Clock::now();
  const pid_t child = fork();
  if (child < 0) throw std::runtime_error("fork failed");
  if (child == 0) {
    if (chdir(directory.c_str()) != 0 || dup2(output, STDOUT_FILENO) < 0 ||
        dup2(output, STDERR_FILENO) < 0) {
      _exit(127);
    }
    execve(program.c_str(), argv.data(), environment);
    _exit(127);
  }
  ::close(output);
  int status = 0;
  rusage usage{};
  wait4(child, &status, 0, &usage);
  ProgramRun run;
  run.milliseconds = millisecondsSince(start);
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  run.peakMib = static_cast<double>(usage.ru_maxrss) / 1024;
  return run;
}

std::string readWhole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

void writeWhole(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out.flush()) throw std::runtime_error("cannot write " + path.string());
}

void requireSuccess(const ProgramRun& run, const std::string& outputFile) {
  if (run.exitCode != 0) {
    throw std::runtime_error("tolvex-move ended with exit code " + std::to_string(run.exitCode) +
                             ":\n" + readWhole(outputFile));
  }
}

/// The messages of the JAM bases in a directory, by their ActiveMsgs.
unsigned activeMessages(const fs::path& directory) {
  constexpr std::size_t kThrough = jam_layout::kActiveMsgsOffset + 4;
  unsigned total = 0;
  for (const fs::directory_entry& entry : fs::directory_iterator(directory)) {
    if (entry.path().extension() != jam_layout::kHeaderExtension) continue;
    const std::string header = readWhole(entry.path().string()).substr(0, kThrough);
    if (header.size() < kThrough) throw std::runtime_error("a short " + entry.path().string());
    const auto* bytes = reinterpret_cast<const unsigned char*>(header.data());
    total += longAt({bytes, header.size()}, jam_layout::kActiveMsgsOffset);
  }
  return total;
}

/// Flushes the files of a directory, so that the copy's writes are not
/// flushed by the timed run's first flush of each file.
void flushFiles(const fs::path& directory) {
  for (const fs::directory_entry& entry : fs::directory_iterator(directory)) {
    const int fd = ::open(entry.path().c_str(), O_RDONLY);
    if (fd >= 0) ::fsync(fd);
    if (fd >= 0) ::close(fd);
  }
}

void emptyDirectory(const fs::path& directory) {
  for (const fs::directory_entry& entry : fs::directory_iterator(directory)) {
    fs::remove_all(entry.path());
  }
}

// --- The floor.

/// What a move leaves and how often it flushes, file by file.
struct WriteProfile {
  /// The size of every file the move left (JAM bases and record).
  std::map<std::string, std::uintmax_t> fileSizes;
  /// Flushes per host path (files and directories).
  std::map<std::string, unsigned> flushes;
  unsigned totalFlushes() const {
    unsigned total = 0;
    for (const auto& [path, count] : flushes) total += count;
    return total;
  }
};

/// Runs the move in this process through the counting file system and
/// notes its flushes, then the files it left.
WriteProfile profileOfMove(const std::vector<std::string>& arguments, const std::string& directory,
                           const std::string& root, const std::vector<fs::path>& outputs) {
  PosixFileSystem disk(directory);
  test::FaultyFileSystem counting(disk);
  std::ostringstream out, err;
  MoveRun run{counting,
              Environment({"TOLVEX_DRIVE_C=" + root}),
              HostEncoding(true),
              out,
              err,
              {},
              {},
              jamDateNow(),
              LockWait{},
              {},
              jamDateNow};
  const int exitCode = runMove(arguments, run);
  if (exitCode != 0) {
    throw std::runtime_error("the counted move ended with exit code " + std::to_string(exitCode) +
                             ":\n" + out.str() + err.str());
  }
  WriteProfile profile;
  for (const test::DiskChange& change : counting.diskChanges()) {
    if (change.kind == test::CallKind::sync) ++profile.flushes[change.path];
  }
  for (const fs::path& output : outputs) {
    for (const fs::directory_entry& entry : fs::directory_iterator(output)) {
      if (entry.is_regular_file() && entry.path().filename() != "RIDARUZU.BAT") {
        profile.fileSizes[entry.path().string()] = entry.file_size();
      }
    }
  }
  return profile;
}

/// Writes the profile's files afresh below `into` (the same names, the
/// same sizes), each flush after its share of its file's bytes, and the
/// flushes of directories as the move made them; milliseconds.
double floorOf(const WriteProfile& profile, const fs::path& into) {
  const std::string bytes(kChunk, 'x');
  std::map<std::string, unsigned> flushesLeft = profile.flushes;
  const Clock::time_point start = Clock::now();
  for (const auto& [path, size] : profile.fileSizes) {
    const std::string target = (into / fs::path(path).filename()).string();
    const int fd = ::open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) throw std::runtime_error("cannot create " + target);
    const unsigned parts = std::max(1u, flushesLeft[path]);
    std::uintmax_t written = 0;
    for (unsigned part = 1; part <= parts; ++part) {
      const std::uintmax_t until = size * part / parts;
      while (written < until) {
        const std::size_t n =
            static_cast<std::size_t>(std::min<std::uintmax_t>(kChunk, until - written));
        if (::write(fd, bytes.data(), n) != static_cast<ssize_t>(n)) {
          throw std::runtime_error("cannot write " + target);
        }
        written += n;
      }
      if (flushesLeft[path] > 0) ::fsync(fd);
    }
    ::close(fd);
    flushesLeft.erase(path);
  }
  // The flushes of directories (and of files the move did not leave), made
  // on the floor's own directory.
  for (const auto& [path, count] : flushesLeft) {
    const int fd = ::open(into.c_str(), O_RDONLY | O_DIRECTORY);
    for (unsigned i = 0; i < count && fd >= 0; ++i) ::fsync(fd);
    if (fd >= 0) ::close(fd);
  }
  return millisecondsSince(start);
}

/// A system with a Hudson base, a batch file and an empty JAM directory.
class MoveSetup {
 public:
  MoveSetup() {
    root_.makeDirectory("HUDSON");
    root_.makeDirectory("GECHO");
    root_.makeDirectory("JAM");
    root_.makeDirectory("FLOOR");
  }
  std::string at(const std::string& relative) const { return root_.at(relative); }
  const std::string& root() const { return root_.path(); }

 private:
  test::TempDir root_;
};

std::string batchOfAllBoards() {
  std::string batch = "@ECHO OFF\r\n";
  for (unsigned board = 1; board <= kBoards; ++board) {
    batch +=
        "ZELCONV " + std::to_string(board) + " C:\\JAM\\BOARD" + std::to_string(board) + "\r\n";
  }
  return batch;
}

/// The record of what is done, which the move keeps beside the batch file.
void forgetWhatIsDone(const fs::path& directory) {
  for (const fs::directory_entry& entry : fs::directory_iterator(directory)) {
    if (entry.path().filename() != "RIDARUZU.BAT") fs::remove(entry.path());
  }
}

void measureWholeMove(MoveFigures& figures) {
  std::fprintf(stderr, "tolvex-bench: writing a Hudson base at the format's limits ...\n");
  MoveSetup setup;
  inChildProcess([&] { writeHudsonBase(limitBase(), setup.at("HUDSON")); });
  const unsigned movable = limitBaseMovable();
  figures.textMib =
      static_cast<double>(fs::file_size(setup.at("HUDSON/MSGTXT.BBS"))) / (1024 * 1024);
  writeWhole(setup.at("GECHO/RIDARUZU.BAT"), batchOfAllBoards());
  const std::vector<std::string> arguments = {"--hudson", setup.at("HUDSON"), "RIDARUZU.BAT"};
  const std::string output = setup.at("output.txt");

  std::fprintf(stderr, "tolvex-bench: the move of 200 boards ...\n");
  const WriteProfile profile = profileOfMove(arguments, setup.at("GECHO"), setup.root(),
                                             {setup.at("JAM"), setup.at("GECHO")});
  if (activeMessages(setup.at("JAM")) != movable) {
    throw std::runtime_error("the move left other than the " + std::to_string(movable) +
                             " messages it should");
  }
  std::vector<double> times, floors, peaks;
  for (int i = 0; i < kMoveRepetitions; ++i) {
    emptyDirectory(setup.at("JAM"));
    forgetWhatIsDone(setup.at("GECHO"));
    const ProgramRun run = runProgram(arguments, setup.at("GECHO"), setup.root(), output);
    requireSuccess(run, output);
    if (activeMessages(setup.at("JAM")) != movable) {
      throw std::runtime_error("a timed move left other than the messages it should");
    }
    times.push_back(run.milliseconds);
    peaks.push_back(run.peakMib);
    emptyDirectory(setup.at("FLOOR"));
    floors.push_back(floorOf(profile, setup.at("FLOOR")));
  }
  figures.moveMs = median(times);
  figures.floorMs = median(floors);
  figures.peakMib = median(peaks);
  figures.messages = movable;
  figures.files = static_cast<unsigned>(profile.fileSizes.size());
  figures.flushes = profile.totalFlushes();
  std::uintmax_t bytes = 0;
  for (const auto& [path, size] : profile.fileSizes) bytes += size;
  figures.outputMib = static_cast<double>(bytes) / (1024 * 1024);
}

/// Milliseconds to append board 2 to a base that holds board 1's messages.
double appendTime(const MoveSetup& setup, const std::string& output) {
  const fs::path jam = setup.at("JAM");
  const fs::path saved = setup.at("SAVED");
  std::vector<double> times;
  for (int i = 0; i < kAppendRepetitions; ++i) {
    emptyDirectory(jam);
    fs::copy(saved, jam, fs::copy_options::recursive);
    flushFiles(jam);
    forgetWhatIsDone(setup.at("GECHO"));
    const ProgramRun run = runProgram({"--hudson", setup.at("HUDSON"), "2", "C:\\JAM\\BASE"},
                                      setup.at("GECHO"), setup.root(), output);
    requireSuccess(run, output);
    times.push_back(run.milliseconds);
  }
  return median(times);
}

/// Board 2 appended to a base that holds the messages of another board:
/// board 1 (10,000 messages) or board 3 (100). The Hudson base is the same
/// for both, so only the JAM base differs.
double appendToBaseOf(unsigned earlierBoard, unsigned& appended) {
  MoveSetup setup;
  HudsonBaseBuilder builder;
  unsigned serial = 1;
  std::uint16_t previous = 0;
  for (unsigned i = 0; i < kLargeBase; ++i) addBoardMessage(builder, 1, serial, previous);
  previous = 0;
  appended = 0;
  for (unsigned i = 0; i < kAppendedBoard; ++i) {
    appended += addBoardMessage(builder, 2, serial, previous);
  }
  previous = 0;
  for (unsigned i = 0; i < kSmallBase; ++i) addBoardMessage(builder, 3, serial, previous);
  writeHudsonBase(builder.files(), setup.at("HUDSON"));
  const std::string output = setup.at("output.txt");
  const ProgramRun first =
      runProgram({"--hudson", setup.at("HUDSON"), std::to_string(earlierBoard), "C:\\JAM\\BASE"},
                 setup.at("GECHO"), setup.root(), output);
  requireSuccess(first, output);
  fs::copy(setup.at("JAM"), setup.at("SAVED"), fs::copy_options::recursive);
  return appendTime(setup, output);
}

}  // namespace

MoveFigures measureMove() {
  MoveFigures figures;
  measureWholeMove(figures);
  std::fprintf(stderr, "tolvex-bench: a board appended to bases of 10,000 and 100 messages ...\n");
  figures.appendLargeMs = appendToBaseOf(1, figures.appendedMessages);
  figures.appendSmallMs = appendToBaseOf(3, figures.appendedMessages);
  return figures;
}

}  // namespace tolvex::bench
