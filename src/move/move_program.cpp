// The run of tolvex-move: the command line, what it reads before it writes
// anything, the lines one after another, and the summary.
#include "move/move_program.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <clocale>
#include <csignal>
#include <cstring>
#include <iostream>
#include <memory>
#include <optional>

#include "dos/dos_files.h"
#include "dos/drive_map.h"
#include "dos/folded_directory_cache.h"
#include "dos/host_file_system.h"
#include "dos/regular_file.h"
#include "formats/batch/converter_line.h"
#include "formats/gecho/area_layout.h"
#include "formats/gecho/setup_layout.h"
#include "formats/hudson/hudson_reader.h"
#include "formats/jam/jam_date.h"
#include "move/area_kinds.h"
#include "move/base_links.h"
#include "move/done_record.h"
#include "move/hand_line.h"
#include "move/hudson_location.h"
#include "move/last_read_source.h"
#include "move/line_move.h"
#include "move/line_verify.h"
#include "move/move_output.h"
#include "outcome.h"
#include "screen/signals.h"
#include "text/failure.h"
#include "version.h"

namespace tolvex {

namespace {

// The usage text spells this name out as well, so a change here needs one there.
constexpr char kDefaultBatch[] = "RIDARUZU.BAT";

// Printed to standard output for --help and to standard error after a command line that cannot be
// read. The exit codes it lists must stay in step with the move_exit constants.
constexpr char kUsageText[] =
    "Usage: tolvex-move [OPTIONS] [BATCH]\n"
    "       tolvex-move [OPTIONS] BOARD JAMPATH\n"
    "Moves the messages of Hudson boards into JAM bases as the ZELCONV lines of\n"
    "BATCH say (RIDARUZU.BAT in the current directory unless named), or as one\n"
    "such line given by hand.\n"
    "\n"
    "Options:\n"
    "  --hudson DIR          read the Hudson base in the host directory DIR\n"
    "  --users FILE          the BBS's user file (USERS.BBS beside the Hudson base\n"
    "                        unless named), for the users' last-read pointers\n"
    "  --users-format F      its records: auto (by its size), 158 or 1016\n"
    "  --lastread-key K      a .JLR record's UserID: crc (the name's CRC) or record\n"
    "                        (the user's record number)\n"
    "  --no-lastread         carry no last-read pointers; leave every .JLR alone\n"
    "  --dry-run             read and check everything, show what would be moved,\n"
    "                        write nothing\n"
    "  --verify              check that each JAM base holds the messages its done\n"
    "                        lines moved, as they were moved, once, and the users'\n"
    "                        last-read pointers; write nothing\n"
    "  -q, --quiet           say only warnings, errors and the summary\n"
    "  --help                show this text\n"
    "  --version             show the version\n"
    "\n"
    "TOLVMOVE.LOG beside the batch file (in the current directory for a line given\n"
    "by hand) records what is done; a line it shows done is skipped. Exit codes:\n"
    "0 done, 1 damaged messages left out, 2 usage, 3 batch file unreadable,\n"
    "4 Hudson base or user files unusable, 5 a JAM base failed, 6 the record failed,\n"
    "9 last-read pointers left out; with --verify 0 every line done and verified,\n"
    "7 a done line does not verify, 8 the done lines verify but not every line is\n"
    "done.\n";

/// The command line, taken apart.
struct Command {
  bool help = false;
  bool version = false;
  bool dryRun = false;
  bool verify = false;
  bool quiet = false;
  // Unset unless --hudson is given; locateHudsonBase gets it together with GEcho's setup.
  std::optional<std::string> hudson;
  LastReadRequest lastRead;
  // None means the default batch, one names a batch file, and two are a board and a JAM path.
  std::vector<std::string> operands;
};

/// The options that take a value, with what the value must be.
struct ValueOption {
  const char* name;
  const char* needs;
};
// readCommand finds an option that takes a value by its name here, and takeValue then stores the
// value. A new entry needs its own branch there, because the last branch takes whatever name is
// left to be --lastread-key.
constexpr ValueOption kValueOptions[] = {{"--hudson", "a directory"},
                                         {"--users", "a file"},
                                         {"--users-format", "auto, 158 or 1016"},
                                         {"--lastread-key", "crc or record"}};

// An option's value into the command; false when it is not one the option
// takes.
bool takeValue(const std::string& name, const std::string& value, Command& command) {
  // Refuses "--users=" as well as an empty argument after "--users", so an option given without
  // content does not pass for one left out.
  if (value.empty()) return false;
  if (name == "--hudson") {
    command.hudson = value;
  } else if (name == "--users") {
    command.lastRead.usersFile = value;
  } else if (name == "--users-format") {
    if (value == "158") {
      command.lastRead.layout = UserFileLayout::records158;
    } else if (value == "1016") {
      command.lastRead.layout = UserFileLayout::records1016;
    } else if (value == "auto") {
      // No layout means the record size decides. Resetting also undoes an earlier --users-format
      // on the same command line, so the last one given wins.
      command.lastRead.layout.reset();
    } else {
      return false;
    }
  } else if (value == "crc" || value == "record") {
    // The only name from kValueOptions still left at this point is --lastread-key.
    command.lastRead.key = value == "crc" ? LastReadKey::crc : LastReadKey::record;
  } else {
    return false;
  }
  return true;
}

// Goes through the arguments once, from left to right, and stops at the first error with its text
// in `error`. Options and operands may be mixed. What was read before the error stays in the
// command, so a caller must not use it after false.
bool readCommand(const std::vector<std::string>& arguments, Command& command, std::string& error) {
  bool optionsEnded = false;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    // Without an equals sign find gives npos and the name is the whole argument.
    // "--users=/bbs/u.dat" gives "--users".
    const std::string name = argument.substr(0, argument.find('='));
    const ValueOption* valued = nullptr;
    for (const ValueOption& option : kValueOptions) {
      if (name == option.name) valued = &option;
    }
    // After "--" even "--help" is an operand. An empty argument and a lone "-" are operands at any
    // place; the test for empty must stand before the look at the first character.
    if (optionsEnded || argument.empty() || argument[0] != '-' || argument == "-") {
      command.operands.push_back(argument);
    } else if (argument == "--") {
      optionsEnded = true;
    } else if (argument == "--help") {
      command.help = true;
    } else if (argument == "--version") {
      command.version = true;
    } else if (argument == "--dry-run") {
      command.dryRun = true;
    } else if (argument == "--verify") {
      command.verify = true;
    } else if (argument == "-q" || argument == "--quiet") {
      command.quiet = true;
    } else if (argument == "--no-lastread") {
      command.lastRead.off = true;
    } else if (valued != nullptr) {
      // The name is shorter than the argument exactly when there was an equals sign.
      const bool joined = name.size() < argument.size();
      if (!joined && i + 1 == arguments.size()) {
        error = name + " needs " + valued->needs;
        return false;
      }
      // The separate form takes the next argument whatever it looks like and steps over it:
      // "--hudson --quiet" names a directory "--quiet". The joined form skips the equals sign,
      // which stands at name.size().
      const std::string value = joined ? argument.substr(name.size() + 1) : arguments[++i];
      if (!takeValue(name, value, command)) {
        error = name + " needs " + valued->needs;
        return false;
      }
    } else {
      error = "unknown option " + argument;
      return false;
    }
  }
  // Checked after the loop so that the order of the two options does not matter.
  if (command.dryRun && command.verify) {
    error = "--dry-run and --verify cannot be given together";
    return false;
  }
  if (command.operands.size() > 2) {
    error = "too many arguments";
    return false;
  }
  return true;
}

// What the end of a run says of the lines before the one it ends on.
std::string linesDoneText(std::size_t before) {
  // The texts begin with a space because callers append them to a finished sentence. Index 0 adds
  // nothing, index 1 speaks of "the line before it", and index 3 of "The 3 lines before it". Lines
  // skipped as done before count too.
  if (before == 0) return "";
  if (before == 1) return " The line before it is done.";
  return " The " + std::to_string(before) + " lines before it are done.";
}

/// The lines to carry out and where the record of what is done is kept.
struct Work {
  std::vector<MoveLine> lines;
  /// The batch file, when the lines come from one.
  std::optional<NamedFile> batch;
  // The batch file's own directory, or the current one for a line given by hand.
  std::string recordDirectory;
};

/// The end of a run a step decided on: its exit code and what it tells.
struct MoveEnd {
  int exitCode = move_exit::kDone;
  std::string message;
};

// One run of the program. It holds references to the run and the command, so both must outlive it.
// run() is meant to be called once, since endedBy_ is not cleared again. The steps that read
// return either a value or a MoveEnd, and run() turns the latter into a message and an exit code.
class MoveProgram {
 public:
  MoveProgram(MoveRun& run, const Command& command)
      : run_(run),
        command_(command),
        files_(run.host, run.environment, run.encoding, failures_),
        output_({run.out, run.outColumns, run.err, run.errColumns}, run.encoding, command.quiet) {}

  int run();

 private:
  int fail(const MoveEnd& end) { return fail(end.exitCode, end.message); }
  int fail(int exitCode, const std::string& message) {
    output_.tell(message);
    return exitCode;
  }
  Outcome<Work, MoveEnd> readWork();
  Outcome<Work, MoveEnd> readBatchFile();
  std::string shown(const ShortString& dosText) const { return output_.shown(dosText); }
  // Keeps the first signal it sees and does not ask again, so the loop, a line being moved and a
  // wait for a lock all get the same answer from then on. A run without an endingSignal function
  // is not stopped this way.
  bool stopAsked() {
    if (endedBy_ == 0 && run_.endingSignal) endedBy_ = run_.endingSignal();
    return endedBy_ != 0;
  }
  int endOnSignal(const std::string& state);
  /// Ends the run on a line that failed, saying how the line is left;
  /// `after` tells of the lines before it.
  int endOnFailedLine(const MoveLine& line, const LineReport& report, const std::string& after);
  void warnOfDoubtfulHandLine(const MoveLine& line, const AreaKinds& kinds,
                              const DoneRecord& record, const ShortString& areaFile);
  /// Checks every line of the work; the exit code.
  int verify(const Work& work, HudsonBase& hudson, const DoneRecord& record,
             const UsersLastReads* lastReads, const AreaKinds& kinds, MainZone mainZone);
  /// The run's line on the zone header addresses of zone 0 take.
  std::string mainZoneLine(const std::optional<GechoSetup>& setup) const;
  /// Adds a GEcho file, when it is there, to the files no JAM base may be.
  void keepApart(const ShortString& dosName, std::vector<NamedFile>& kept);

  MoveRun& run_;
  const Command& command_;
  // Must stay declared before files_, which is constructed with it: members are initialised in the
  // order they are declared.
  Failures failures_;
  DosFiles files_;
  MoveOutput output_;
  /// The signal that asked the run to end, or 0.
  int endedBy_ = 0;
};

int MoveProgram::endOnFailedLine(const MoveLine& line, const LineReport& report,
                                 const std::string& after) {
  // The signal's number comes from endedBy_, which stopAsked has set by the time a move stops for
  // it.
  if (report.failure == LineFailure::stopped) {
    return endOnSignal("Board " + std::to_string(line.board) +
                       " is as it was before; run tolvex-move again to move it." + after);
  }
  // A cause that is neither the Hudson base nor the record counts as a failure of the JAM base.
  const int code = report.failure == LineFailure::hudsonBase ? move_exit::kHudsonUnusable
                   : report.failure == LineFailure::record   ? move_exit::kRecordFailed
                                                             : move_exit::kJamBaseFailed;
  // The user must know whether running again moves the messages or just records them. With
  // failedWhenDone set the messages are already in the base; otherwise the board is told to be as
  // it was.
  const std::string state =
      report.failedWhenDone
          ? "Board " + std::to_string(line.board) +
                "'s messages are in its base; the next run records the line as done."
          : "Board " + std::to_string(line.board) +
                " is as it was before; run tolvex-move again when the cause is gone.";
  return fail(code, report.error + "\n" + state + after);
}

int MoveProgram::endOnSignal(const std::string& state) {
  // 128 plus the signal's number is how a shell reports a process a signal ended: 130 for SIGINT
  // (2), 143 for SIGTERM (15).
  return fail(128 + endedBy_,
              std::string("ended by a signal (") + strsignal(endedBy_) + "). " + state);
}

void MoveProgram::keepApart(const ShortString& dosName, std::vector<NamedFile>& kept) {
  const std::optional<std::string> path = files_.hostPath(dosName);
  if (!path) return;
  const HostEntryInfo info = run_.host.inspect(*path);
  // The file is remembered by device and inode, so it can be recognised under another name, such
  // as a link or other letter case. A name with no host path, or one that is no regular file, adds
  // nothing.
  if (info.regular) kept.push_back({shown(dosName), {info.device, info.inode}});
}

std::string MoveProgram::mainZoneLine(const std::optional<GechoSetup>& setup) const {
  const std::string start = "Zone for header addresses of zone 0: ";
  if (!setup) return start + "none (no SETUP.GE)";
  const std::string source = shown(setup->fileName);
  // Zone 0 means the address is not known, so it is told as none, with the file that was read
  // named as the reason.
  if (setup->mainZone.zone == 0) return start + "none (" + source + " gives no main address)";
  return start + std::to_string(setup->mainZone.zone) + " (GEcho's main address in " + source + ")";
}

// Checks the lines in order and goes on after one that fails, so a single run shows the state of
// them all. A failed line outweighs one not done: with 3 verified, 1 not done and 1 that differs
// the exit code is kNotVerified.
int MoveProgram::verify(const Work& work, HudsonBase& hudson, const DoneRecord& record,
                        const UsersLastReads* lastReads, const AreaKinds& kinds,
                        MainZone mainZone) {
  VerifyContext context{files_, run_.encoding, hudson, record, kinds, lastReads, mainZone};
  VerifyTotals totals;
  totals.lines = static_cast<std::uint32_t>(work.lines.size());
  for (const MoveLine& line : work.lines) {
    // The signal is looked at between lines. A run ended here prints no summary.
    if (stopAsked()) return endOnSignal("Nothing was written.");
    const LineCheck check = verifyLine(context, line);
    output_.lineCheck(line, check);
    switch (check.outcome) {
      case LineCheck::Outcome::verified:
        ++totals.verified;
        // Messages are counted for verified lines alone, so the total does not include those of a
        // line that differs.
        totals.messages += check.messages;
        break;
      case LineCheck::Outcome::notDone:
        ++totals.notDone;
        break;
      case LineCheck::Outcome::differs:
      case LineCheck::Outcome::unreadable:
        ++totals.failed;
        break;
    }
  }
  output_.verifySummary(totals);
  if (totals.failed > 0) return move_exit::kNotVerified;
  return totals.notDone > 0 ? move_exit::kNotAllDone : move_exit::kDone;
}

// A line given by hand that looks like a mistake is moved, and said: GEcho
// still tosses the board's mail into the Hudson base, or the board's
// messages are in another JAM base already.
void MoveProgram::warnOfDoubtfulHandLine(const MoveLine& line, const AreaKinds& kinds,
                                         const DoneRecord& record, const ShortString& areaFile) {
  const std::string board = "board " + std::to_string(line.board);
  if (const std::optional<ShortString> tag = kinds.hudsonAreaOf(line.board)) {
    output_.tell("warning: " + board + " is still the Hudson area " + shown(*tag) + " in " +
                 shown(areaFile) + ": GEcho goes on tossing its mail into the Hudson base");
  }
  // A line done before is skipped: it puts nothing anywhere.
  if (record.stateOf(line.board, line.jamPath, files_).stage == LineState::Stage::done) return;
  for (const ShortString& other : record.doneElsewhere(line.board, line.jamPath, &files_)) {
    output_.tell("warning: " + std::string(DoneRecord::kFileName) + " shows " + board +
                 " done into " + shown(other) + "; moving it into " + shown(line.jamPath) +
                 " too puts its messages into both bases");
  }
}

Outcome<Work, MoveEnd> MoveProgram::readBatchFile() {
  HostFileSystem& host = run_.host;
  const std::string current = host.currentDirectory();
  std::string path;
  if (command_.operands.empty()) {
    // The batch tolvex wrote, found as DOS finds it: in any letter case.
    FoldedDirectoryCache names(host, run_.encoding);
    // The error of the search is not looked at: without an entry the default name is tried as it
    // stands, and opening it gives the message the user sees.
    int error = 0;
    const FoldedEntry* entry = names.find(current, kDefaultBatch, error);
    path = joinHostPath(current, entry != nullptr ? entry->hostName : kDefaultBatch);
  } else {
    // A name given by the user is taken as a host path, without the search in any letter case.
    path = normalizeHostPath(command_.operands[0], current);
  }
  const std::string shownBatch = command_.operands.empty() ? kDefaultBatch : command_.operands[0];
  const RegularFileOpen batch = openRegularFile(host, path, O_RDONLY);
  if (!batch.opened()) {
    return MoveEnd{move_exit::kBatchUnreadable,
                   "cannot read " + shownBatch + ": " + batch.failureText()};
  }
  Work work;
  std::string content;
  const int readError = readToEnd(host, batch.fd, content);
  host.close(batch.fd);
  // The identity comes from the file that was opened, and run() uses it to keep JAM bases off the
  // batch file.
  work.batch = NamedFile{shownBatch, {batch.info.device, batch.info.inode}};
  if (readError < 0) {
    return MoveEnd{move_exit::kBatchUnreadable,
                   "cannot read " + shownBatch + ": " + hostErrorText(readError)};
  }
  BatchLineError lineError;
  // The whole batch is read before any line is carried out, so a bad line near its end stops the
  // run with nothing moved.
  if (!readBatchLines(content, work.lines, lineError)) {
    return MoveEnd{move_exit::kBatchUnreadable,
                   shownBatch + " line " + std::to_string(lineError.lineNumber) +
                       " cannot be carried out, " + lineError.reason + ": " +
                       run_.encoding.glyphsToHost(lineError.text) + "\nNothing was moved."};
  }
  const std::size_t slash = path.rfind('/');
  // For a batch in the root directory the slash is at 0, and cutting there would leave an empty
  // path. "/bbs/RIDARUZU.BAT" gives "/bbs".
  work.recordDirectory = slash == 0 ? "/" : path.substr(0, slash);
  return work;
}

Outcome<Work, MoveEnd> MoveProgram::readWork() {
  if (command_.operands.size() < 2) return readBatchFile();
  // Gives nothing when a character of the path has no DOS counterpart; the condition below tests
  // for that before it uses the path.
  const std::optional<std::string> path = run_.encoding.toDos(command_.operands[1]);
  MoveLine line;
  std::string reason;
  if (!path || path->size() > ShortString::kMaxLength ||
      !readHandLine(files_, command_.operands[0], ShortString(*path), line, reason)) {
    return MoveEnd{move_exit::kUsage,
                   path ? reason : "the JAM base path has a character DOS cannot name"};
  }
  Work work;
  work.lines.push_back(line);
  // The batch stays unset, and run() takes that as the sign of a line given by hand.
  work.recordDirectory = run_.host.currentDirectory();
  return work;
}

// Reads and checks all its sources first, then splits: a check goes to verify(), while a move or
// dry run goes through the loop below. Until that loop an error can end the run with the words
// "Nothing was moved", so a step that changes a base must not be placed above it.
int MoveProgram::run() {
  Outcome<Work, MoveEnd> read = readWork();
  if (read.ended()) return fail(read.end());
  const Work& work = read.value();

  const std::optional<ShortString> gecho =
      findGechoDirectory(files_, run_.environment, run_.encoding);
  std::string error;
  std::optional<GechoSetup> setup;
  // emplace runs only when a GEcho directory was found, because the test before it cuts the
  // condition short. setup is therefore empty exactly when there is no such directory, and the
  // code below relies on that.
  if (gecho && !readGechoSetup(files_, run_.encoding, *gecho, setup.emplace(), error)) {
    return fail(move_exit::kHudsonUnusable, error + "\nNothing was moved.");
  }
  HudsonLocation location;
  if (!locateHudsonBase(files_, run_.host, run_.encoding, command_.hudson, setup, location,
                        error)) {
    return fail(move_exit::kHudsonUnusable, error + "\nNothing was moved.");
  }
  std::unique_ptr<HudsonBase> hudson =
      HudsonBase::open(run_.host, run_.encoding, location.hostDirectory, error);
  if (!hudson) {
    return fail(move_exit::kHudsonUnusable, "the Hudson base in " + location.hostDirectory +
                                                " cannot be read: " + error +
                                                "\nNothing was moved.");
  }
  AreaKinds kinds;
  // Without a GEcho directory the kinds count as absent, so the values refused and read both imply
  // that gecho is set. The places that use *gecho for a file name depend on this.
  const AreaKinds::Read kindsRead =
      gecho ? kinds.read(files_, *gecho, error) : AreaKinds::Read::absent;
  if (kindsRead == AreaKinds::Read::refused) {
    return fail(move_exit::kHudsonUnusable,
                "cannot read " + shown(ShortString(gecho->str() + area_layout::kAreaFileName)) +
                    ": " + error + "\nNothing was moved.");
  }
  const LastReadSource lastReads =
      findLastReadSource(run_.host, files_, run_.environment, run_.encoding, location.hostDirectory,
                         command_.lastRead);
  // A failure ends the run, while a refusal, tested next, lets the messages move without pointers
  // and shows up again in the exit code.
  if (!lastReads.failure.empty()) {
    return fail(move_exit::kHudsonUnusable, lastReads.failure + "\nNothing was moved.");
  }
  if (!lastReads.refusal.empty()) {
    output_.tell(lastReads.refusal + "; no last-read pointers are carried");
  }
  // Collects the files this run reads, so that no JAM base in the work may turn out to be one of
  // them: the Hudson base, the batch, GEcho's two files and the users' files. All lines are tested
  // against the list before the first is moved.
  std::vector<NamedFile> keptApart = hudson->files();
  if (work.batch) keptApart.push_back(*work.batch);
  if (gecho) {
    for (const char* name : {setup_layout::kSetupFileName, area_layout::kAreaFileName}) {
      keepApart(ShortString(gecho->str() + name), keptApart);
    }
  }
  keptApart.insert(keptApart.end(), lastReads.files.begin(), lastReads.files.end());
  if (const std::optional<std::string> entangled =
          entangledBaseFile(files_, run_.host, run_.encoding, work.lines, keptApart)) {
    return fail(move_exit::kJamBaseFailed, *entangled + "\nNothing was moved.");
  }
  DoneRecord record(run_.host, run_.encoding, work.recordDirectory, run_.clock);
  // The flag is false for a dry run and for a check, the two kinds of run that write nothing.
  if (!record.load(!command_.dryRun && !command_.verify, error)) {
    return fail(move_exit::kRecordFailed, error + "\nNothing was moved.");
  }

  output_.say(std::string(kMoveProgramName) +
              (command_.dryRun   ? ": dry run, nothing is written"
               : command_.verify ? ": checking what the done lines moved, nothing is written"
                                 : ""));
  output_.say("Hudson base: " + location.hostDirectory + " (" + location.origin + ")");
  output_.say("Area types: " +
              (kindsRead == AreaKinds::Read::read
                   ? "from " + shown(ShortString(gecho->str() + area_layout::kAreaFileName))
                   : std::string("by each message's netmail attribute (no AREAFILE.GE)")));
  // Without a setup the zone is 0, which stands for not known.
  const MainZone mainZone = setup ? setup->mainZone : MainZone{};
  output_.say(mainZoneLine(setup));
  output_.say("Last-read pointers: " + lastReads.description);
  output_.say("Record of what is done: " + record.hostPath());
  if (command_.verify) {
    // A null pointer means that no last-read pointers were read.
    return verify(work, *hudson, record, lastReads.read ? &*lastReads.read : nullptr, kinds,
                  mainZone);
  }
  if (!work.batch) {
    warnOfDoubtfulHandLine(
        work.lines.front(), kinds, record,
        gecho ? ShortString(gecho->str() + area_layout::kAreaFileName) : ShortString());
  }

  // The values are given by position, so this list must follow the order of MoveContext's members.
  // The empty ones are filled in below or anew for each line.
  MoveContext context{files_, run_.encoding, *hudson, record, kinds, {}, {}, {}, keptApart};
  if (lastReads.read) context.lastReads = &*lastReads.read;
  // The record has an identity once its file exists. It joins the list after the test of all lines
  // above, so just the moves themselves get to see it.
  if (const std::optional<FileIdentity> kept = record.identity()) {
    context.keptApart.push_back({record.hostPath(), *kept});
  }
  context.options.dryRun = command_.dryRun;
  context.options.processedDate = run_.now;
  context.options.mainZone = mainZone;
  // This replaces the whole lockWait, so it must stand before givenUp and waiting are set or it
  // would wipe them.
  context.options.lockWait = run_.lockWait;
  context.stopAsked = [this] { return stopAsked(); };
  // A copy of stopAsked, so it must follow the line that sets it. It lets a signal end a wait for
  // a locked base instead of letting the wait run to its limit.
  context.options.lockWait.givenUp = context.stopAsked;
  MoveTotals totals;
  totals.lines = static_cast<std::uint32_t>(work.lines.size());
  totals.lastReads = context.lastReads != nullptr;
  for (std::size_t i = 0; i < work.lines.size(); ++i) {
    const MoveLine& line = work.lines[i];
    const std::string after = linesDoneText(i);
    // Catches a signal that came between two lines, before the next base is touched.
    if (stopAsked()) {
      return endOnSignal("Board " + std::to_string(line.board) + " is as it was before;" +
                         " run tolvex-move again to go on." + after);
    }
    // This callback and the one for waiting refer to this round's `line`, so both have to be set
    // anew before each call of moveLine.
    context.progress = [&](std::uint32_t done, std::uint32_t total) {
      output_.progress(line, done, total);
    };
    context.options.lockWait.waiting = [&] {
      output_.lockWaited(line, context.options.lockWait.limitText());
    };
    const LineReport report = moveLine(context, line);
    output_.lineReport(line, report);
    // A failed line ends the whole run: the lines after it are not tried and no summary is
    // printed.
    if (report.outcome == LineOutcome::failed) return endOnFailedLine(line, report, after);
    // Messages moved by an earlier run stay out of the totals. A line that was merely completed in
    // this run does add its counts.
    if (report.outcome == LineOutcome::doneBefore) {
      ++totals.linesBefore;
      continue;
    }
    totals.moved += report.moved;
    totals.deleted += report.deleted;
    totals.damaged += report.damaged();
    // The carried count is added for this outcome alone, since in others the same field can hold
    // pointers that were left out.
    if (report.lastRead == LastReadOutcome::carried) {
      totals.lastReadsCarried += report.lastReadCounts.carried;
    }
    totals.lastReadsLeftOut += report.lastReadsLeftOut();
  }
  output_.summary(totals, command_.dryRun);
  // Damage outweighs pointers left out: with 2 damaged messages and 5 pointers left out the code
  // is kDamageLeftOut. Deleted messages do not change the code.
  if (totals.damaged > 0) return move_exit::kDamageLeftOut;
  const bool lastReadsLeftOut = !lastReads.refusal.empty() || totals.lastReadsLeftOut > 0;
  return lastReadsLeftOut ? move_exit::kLastReadsLeftOut : move_exit::kDone;
}

}  // namespace

int runMove(const std::vector<std::string>& arguments, MoveRun& run) {
  Command command;
  std::string error;
  // The command line is read to its end before help or version is looked at, so "--help --bogus"
  // is an error. With both --help and --version the help is shown. These texts go straight to the
  // streams and ignore --quiet.
  if (!readCommand(arguments, command, error)) {
    run.err << kMoveProgramName << ": " << error << "\n" << kUsageText;
    return move_exit::kUsage;
  }
  if (command.help) {
    run.out << kUsageText;
    return move_exit::kDone;
  }
  if (command.version) {
    run.out << kMoveProgramName << " " << run.encoding.toHostReadable(kVersionText) << '\n';
    return move_exit::kDone;
  }
  MoveProgram program(run, command);
  return program.run();
}

namespace {

// The width of the terminal a descriptor goes to, asked anew at each call so
// that it follows a resize; 0 when the descriptor goes to no terminal.
TerminalColumns terminalColumnsOf(int fd) {
  // A default TerminalColumns stands for a descriptor that goes to no terminal; such output keeps
  // its lines unbroken.
  if (::isatty(fd) != 1) return {};
  return [fd]() -> unsigned {
    // Used when the terminal does not tell its width: the request fails or reports 0 columns.
    constexpr unsigned kUntoldWidth = 80;
    winsize size{};
    if (::ioctl(fd, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) return size.ws_col;
    return kUntoldWidth;
  };
}

}  // namespace

int runMoveFromHost(int argc, char** argv) {
  // Must come before HostEncoding::fromLocale below, because a C++ program starts in the "C"
  // locale whatever the environment says.
  std::setlocale(LC_ALL, "");
  // A write past the file size limit fails as a full disk does: the line is
  // put back and the next run moves it.
  ignoreFileSizeSignal();
  // A signal that would end the process ends the run at its next safe point
  // instead: the line being moved is put back, the progress bar erased.
  SignalWatch signals;
  signals.install();
  // Shared with the lambda below, so that the signal that ended the run is still known after
  // runMove returns.
  int ending = 0;
  PosixFileSystem host;
  // Filled by position, so the order must match MoveRun's members. The two terminal widths belong
  // to descriptors 1 and 2, the ones behind cout and cerr.
  MoveRun run{host,
              Environment::fromProcess(),
              HostEncoding::fromLocale(),
              std::cout,
              std::cerr,
              terminalColumnsOf(1),
              terminalColumnsOf(2),
              jamDateNow(),
              {},
              [&] {
                if (!signals.pending()) return 0;
                const ArrivedSignals arrived = signals.take();
                // A request to suspend is carried out here, at a point the run chose. When the
                // process is continued it goes on with the next line, so an ending signal that
                // arrived together with it still counts.
                if (arrived.suspend) SignalWatch::stopProcess();
                // The first ending signal is kept; a SIGTERM after a SIGINT does not change what
                // is reported and raised.
                if (ending == 0) ending = arrived.ending;
                return ending;
              },
              jamDateNow};
  const int code = runMove(std::vector<std::string>(argv + 1, argv + argc), run);
  // The watch must be gone before the raise below, or it would catch that signal too and the
  // process would not end by it.
  signals.uninstall();
  // Ended by the signal, as the shell that sent it expects.
  if (ending != 0) std::raise(ending);
  // The exit code when no signal ended the run, or when the raised one did not end the process.
  return code;
}

}  // namespace tolvex
