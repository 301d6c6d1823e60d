/*
 * Keeps the append-only text record of how far each board and path has come, and answers questions
 * about it from memory. load() finds or creates the file, locks it when it is opened for writing,
 * and replays its entries into states_, where the last entry for a key decides the stage. begun,
 * written, putBack and done all go through append, which flushes an entry to disk before it
 * changes states_. wholeLength_ ties the two together: it marks the end of the last complete
 * entry, where the next one goes.
 */
#include "move/done_record.h"

#include <fcntl.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <vector>

#include "dos/dos_name.h"
#include "dos/drive_map.h"
#include "dos/folded_directory_cache.h"
#include "dos/host_file_system.h"
#include "dos/regular_file.h"
#include "formats/batch/converter_line.h"
#include "formats/jam/jam_date.h"

namespace tolvex {

namespace {

// readDoneStates counts an entry as complete only once its newline is there, so this must stay the
// last thing written of an entry.
constexpr char kLineEnd[] = "\r\n";
constexpr char kComment = ';';
constexpr char kFirstLine[] =
    "; tolvex-move: the record of what is done. Delete every line that names a board and"
    " path to move that line again.\r\n";
constexpr mode_t kNewFileMode = 0666;

// Runs of blanks separate words and never give empty ones. The words are views into `line`, which
// must outlive them.
std::vector<std::string_view> wordsOf(std::string_view line) {
  std::vector<std::string_view> words;
  std::size_t at = 0;
  while (at < line.size()) {
    const std::size_t start = line.find_first_not_of(' ', at);
    if (start == std::string_view::npos) break;
    std::size_t end = line.find(' ', start);
    if (end == std::string_view::npos) end = line.size();
    words.push_back(line.substr(start, end - start));
    at = end;
  }
  return words;
}

// The whole word must be the number: "12x", an empty word and a value too large for the type are
// all refused.
template <typename Number>
bool readNumber(std::string_view text, Number& value) {
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size() && !text.empty();
}

// These words are stored in BEGUN entries and read back by kindNamed, so changing one makes
// existing records unreadable.
constexpr std::pair<AreaKind, std::string_view> kKindNames[] = {
    {AreaKind::netmail, "netmail"},
    {AreaKind::echomail, "echomail"},
    {AreaKind::local, "local"},
    {AreaKind::byAttribute, "attribute"},
};

std::string_view nameOfKind(AreaKind kind) {
  for (const auto& [named, name] : kKindNames) {
    if (named == kind) return name;
  }
  return "";
}

std::optional<AreaKind> kindNamed(std::string_view word) {
  for (const auto& [kind, name] : kKindNames) {
    if (name == word) return kind;
  }
  return std::nullopt;
}

// Whether a text has a pattern's form, each 'd' of the pattern a digit.
bool hasForm(std::string_view text, std::string_view pattern) {
  if (text.size() != pattern.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const bool digit = text[i] >= '0' && text[i] <= '9';
    // A 'd' takes any digit and everything else must match exactly: "07:05:09" has the form
    // "dd:dd:dd", while "7:05:09" already fails on its length.
    if (pattern[i] == 'd' ? !digit : text[i] != pattern[i]) return false;
  }
  return true;
}

// The local date and time an entry is written at, as it begins the entry.
std::string stampOf(std::uint32_t jamDate) {
  // The zero-padded fields must keep the form readEntry tests for, or the stamp would be taken for
  // the entry's first words.
  const WallClock time = wallClockOf(jamDate);
  char stamp[32];
  std::snprintf(stamp, sizeof stamp, "%04d-%02u-%02u %02u:%02u:%02u", time.year, time.month,
                time.day, time.hour, time.minute, time.second);
  return stamp;
}

// One entry: the state it gives its board and path; false when the line is
// no entry.
bool readEntry(std::string_view line, std::string& key, LineState& state) {
  std::vector<std::string_view> words = wordsOf(line);
  // The date and time it was written at, when it carries them, tell
  // nothing of the line's state.
  if (words.size() >= 2 && hasForm(words[0], "dddd-dd-dd") && hasForm(words[1], "dd:dd:dd")) {
    // With the stamp gone, the keyword is word 0, the board word 1 and the path word 2, whether or
    // not the entry was stamped.
    words.erase(words.begin(), words.begin() + 2);
  }
  if (words.size() < 3) return false;
  std::uint16_t board = 0;
  if (!readBoard(words[1], board)) return false;
  // The key is built by the same function the lookups use, so an entry is found again whatever
  // form its path was written in.
  key = doneKeyOf(board, ShortString(words[2]));
  if (words[0] == "BEGUN" && (words.size() == 9 || words.size() == 11)) {
    state.stage = LineState::Stage::begun;
    BegunLine& begun = state.begun;
    if (!readNumber(words[3], begun.count) || !readNumber(words[4], begun.headerLength) ||
        !readNumber(words[5], begun.textLength) || !readNumber(words[6], begun.indexLength) ||
        !readNumber(words[7], begun.modCounter) || !readNumber(words[8], begun.firstNumber)) {
      return false;
    }
    // An entry of an earlier version ends here.
    if (words.size() == 9) return true;
    std::uint32_t date = 0;
    if (!readNumber(words[9], date)) return false;
    begun.processedDate = date;
    // An unknown kind makes the entry invalid instead of falling back to a default.
    begun.kind = kindNamed(words[10]);
    return begun.kind.has_value();
  }
  if (words[0] == "WRITTEN" && words.size() == 3) {
    state.stage = LineState::Stage::written;
    return true;
  }
  if (words[0] == "PUTBACK" && words.size() == 3) {
    // Back to the stage of a line that was never begun, so the line can be moved again.
    state.stage = LineState::Stage::none;
    return true;
  }
  if (words[0] == "DONE" && words.size() == 4) {
    state.stage = LineState::Stage::done;
    return readNumber(words[3], state.moved);
  }
  return false;
}

}  // namespace

// Board and folded path with one blank between, such as "12 " before the path. numbersDoneInto and
// otherPaths take the key apart at that first blank, so its form must not change on its own.
std::string doneKeyOf(std::uint16_t board, const ShortString& path) {
  return std::to_string(board) + " " + foldDosText(path.view());
}

// Replays the record from its start. On false, `badLine` counts from 1 with comments and blank
// lines included, `states` may already hold the entries before it, and `wholeLength` is not set.
bool readDoneStates(std::string_view content, DoneStates& states, std::int64_t& wholeLength,
                    unsigned& badLine) {
  std::size_t start = 0;
  unsigned lineNumber = 0;
  // Only text ended by a newline is read. If the last newline of 120 bytes is at position 99, the
  // remaining 20 are left alone and wholeLength becomes 100, where append cuts the file.
  for (std::size_t end; (end = content.find('\n', start)) != std::string_view::npos;
       start = end + 1) {
    ++lineNumber;
    std::string_view line = content.substr(start, end - start);
    if (line.ends_with('\r')) line.remove_suffix(1);
    if (line.find_first_not_of(' ') == std::string_view::npos || line.front() == kComment) {
      continue;
    }
    std::string key;
    LineState state;
    if (!readEntry(line, key, state)) {
      badLine = lineNumber;
      return false;
    }
    // WRITTEN and DONE keep what BEGUN said: where the line's messages begin.
    if (state.stage != LineState::Stage::begun) state.begun = states[key].begun;
    states[key] = state;
  }
  wholeLength = static_cast<std::int64_t>(start);
  return true;
}

// Opens nothing: the file is looked for in load(), which may replace the host name with the
// spelling found in the directory.
DoneRecord::DoneRecord(HostFileSystem& host, const HostEncoding& encoding,
                       std::string hostDirectory, Clock clock)
    : host_(host),
      encoding_(encoding),
      directory_(std::move(hostDirectory)),
      clock_(std::move(clock)),
      hostName_(kFileName) {}

DoneRecord::~DoneRecord() {
  if (fd_ >= 0) host_.close(fd_);
}

std::string DoneRecord::hostPath() const {
  return joinHostPath(directory_, hostName_);
}

// Taken from the open descriptor and not from the path, so it is the identity of the very file the
// entries go to.
std::optional<FileIdentity> DoneRecord::identity() const {
  if (fd_ < 0) return std::nullopt;
  const HostEntryInfo info = host_.inspectOpen(fd_);
  if (!info.exists) return std::nullopt;
  return FileIdentity{info.device, info.inode};
}

// Must come before the queries and the entries. With forMoving the record is created if need be
// and locked; without it, it is opened for reading only and a missing one counts as empty.
bool DoneRecord::load(bool forMoving, std::string& error) {
  states_.clear();
  FoldedDirectoryCache names(host_, encoding_);
  int listError = 0;
  const FoldedEntry* entry = names.find(directory_, kFileName, listError);
  if (listError < 0) {
    error = "cannot list " + directory_ + ": " + hostErrorText(listError);
    return false;
  }
  wholeLength_ = 0;
  if (entry == nullptr) {
    // A dry run writes nothing, so it makes no record either.
    if (!forMoving) return true;
    // Another run may create the record after the listing. Then create() has opened nothing, and
    // the existing file is opened and read like one found at first.
    bool madeMeanwhile = false;
    if (!create(madeMeanwhile, error)) return false;
    if (!madeMeanwhile) return true;
  } else {
    hostName_ = entry->hostName;
  }
  std::string content;
  // Opening comes first because it takes the lock: content read earlier could miss entries another
  // run was still adding.
  if (!openExisting(forMoving, error) || !readWhole(content, error)) return false;
  unsigned badLine = 0;
  if (!readDoneStates(content, states_, wholeLength_, badLine)) {
    error = hostPath() + " line " + std::to_string(badLine) + " is no entry of this record";
    return false;
  }
  return true;
}

LineState DoneRecord::stateOf(std::uint16_t board, const ShortString& path) const {
  auto it = states_.find(doneKeyOf(board, path));
  return it == states_.end() ? LineState{} : it->second;
}

std::optional<NumberRange> LineState::doneNumbers() const {
  // The numbers are known only if DONE agrees with BEGUN. BEGUN with count 40 and first number
  // 101, then DONE with 40, gives the 40 messages from 101 on; a DONE with another count gives
  // nothing.
  if (stage != Stage::done) return std::nullopt;
  if (moved == 0) return NumberRange{};
  if (begun.count != moved) return std::nullopt;
  return NumberRange{begun.firstNumber, moved};
}

// The numbers that other boards' lines put into the same base, however its path is written;
// surveyBase takes such ranges as `others`. Entries of `board` itself are left out, under any
// path.
std::vector<NumberRange> DoneRecord::numbersDoneInto(const ShortString& path, std::uint16_t board,
                                                     DosFiles& files) const {
  std::vector<NumberRange> ranges;
  for (const auto& [key, state] : states_) {
    const std::size_t blank = key.find(' ');
    const std::optional<NumberRange> numbers = state.doneNumbers();
    if (!numbers || key.substr(0, blank) == std::to_string(board) ||
        !sameJamBase(files, path, ShortString(key.substr(blank + 1)))) {
      continue;
    }
    ranges.push_back(*numbers);
  }
  return ranges;
}

bool sameJamBase(DosFiles& files, const ShortString& one, const ShortString& other) {
  // Equal names settle it without asking the host, which also covers a base whose directory does
  // not exist yet. Otherwise both paths must have a host identity, and the same one.
  if (foldDosText(one.view()) == foldDosText(other.view())) return true;
  const std::optional<std::string> reached = files.hostIdentity(one);
  return reached && reached == files.hostIdentity(other);
}

std::vector<std::pair<ShortString, LineState>> DoneRecord::otherPaths(
    std::uint16_t board, const ShortString& path) const {
  // The blank belongs to the prefix: without it board 1 would also match the keys of board 12. The
  // map is sorted, so all keys of one board stand together from lower_bound on.
  const std::string prefix = std::to_string(board) + " ";
  const std::string own = doneKeyOf(board, path);
  std::vector<std::pair<ShortString, LineState>> others;
  for (auto it = states_.lower_bound(prefix); it != states_.end() && it->first.starts_with(prefix);
       ++it) {
    if (it->first != own)
      others.emplace_back(ShortString(it->first.substr(prefix.size())), it->second);
  }
  return others;
}

// Like the other stateOf, but also looks at entries of the same board that reach the same base by
// another path. The order is: done under the own path, done under another, the own begun or
// written state, and last such a state from another path.
LineState DoneRecord::stateOf(std::uint16_t board, const ShortString& path, DosFiles& files) const {
  const LineState own = stateOf(board, path);
  if (own.stage == LineState::Stage::done) return own;
  std::optional<LineState> begunElsewhere;
  for (const auto& [other, state] : otherPaths(board, path)) {
    if (state.stage == LineState::Stage::none || !sameJamBase(files, path, other)) continue;
    if (state.stage == LineState::Stage::done) return state;
    begunElsewhere = state;
  }
  return own.stage == LineState::Stage::none && begunElsewhere ? *begunElsewhere : own;
}

// With `files`, paths that lead to the same base are left out, since there the line is done and
// not done elsewhere. A null pointer skips that test and compares by name alone.
std::vector<ShortString> DoneRecord::doneElsewhere(std::uint16_t board, const ShortString& path,
                                                   DosFiles* files) const {
  std::vector<ShortString> paths;
  for (const auto& [other, state] : otherPaths(board, path)) {
    if (state.stage != LineState::Stage::done) continue;
    if (files == nullptr || !sameJamBase(*files, path, other)) paths.push_back(other);
  }
  return paths;
}

// The record as it stands under its name: a regular file of the user's own
// with no other name, opened without following a link, so that nothing is
// ever written into a file elsewhere.
bool DoneRecord::openExisting(bool forMoving, std::string& error) {
  const std::string path = hostPath();
  // Checked beforehand to give a clear message; O_NOFOLLOW below still refuses a link put there
  // between this check and the open.
  if (host_.inspectEntry(path).link) {
    error = path + " is a symbolic link: the record is not written through a link to another" +
            " file. Put the record itself there (or delete the link) and run again.";
    return false;
  }
  RegularFileOpen opened =
      openRegularFile(host_, path, (forMoving ? O_RDWR : O_RDONLY) | O_NOFOLLOW);
  // A record the user may not write still tells which lines are done; the
  // first entry the run must write then fails before its line is moved.
  if (forMoving && (opened.error == -EACCES || opened.error == -EROFS)) {
    writeRefusal_ = opened.error;
    opened = openRegularFile(host_, path, O_RDONLY | O_NOFOLLOW);
    // Clears writable_ below, so no lock is taken and append refuses with the error kept in
    // writeRefusal_.
    forMoving = false;
  }
  if (!opened.opened()) {
    error = "cannot read " + path + ": " + opened.failureText();
    return false;
  }
  fd_ = opened.fd;
  // Owner and link count come from the file just opened, so they cannot belong to another file put
  // under the name in the meantime.
  if (!opened.info.ownedByUser) {
    error = path + " belongs to another user: the record is kept only in a file of the user" +
            " who moves the messages. Move it away (or take it over) and run again.";
    return false;
  }
  if (opened.info.links > 1) {
    error = path + " has another name (a hard link): the record is not written into a file" +
            " that is also elsewhere. Copy it to a file of its own and run again.";
    return false;
  }
  writable_ = forMoving;
  return !writable_ || lockForTheRun(error);
}

// The lock attempt returns at once if another run holds the lock, so this run ends with a message
// instead of waiting and then working from old states.
bool DoneRecord::lockForTheRun(std::string& error) {
  const int locked = host_.lock(fd_);
  if (locked == -EWOULDBLOCK) {
    error = "another tolvex-move run holds " + hostPath() +
            ": it is carrying out the same lines, and one run at a time moves them";
    return false;
  }
  if (locked < 0) {
    error = "cannot lock " + hostPath() + ": " + hostErrorText(locked);
    return false;
  }
  return true;
}

bool DoneRecord::readWhole(std::string& content, std::string& error) {
  const int failed = readToEnd(host_, fd_, content);
  if (failed < 0) {
    error = "cannot read " + hostPath() + ": " + hostErrorText(failed);
    return false;
  }
  return true;
}

// A new, empty record made exclusively and locked at once; `madeMeanwhile`
// when another run made one between the listing and the create.
bool DoneRecord::create(bool& madeMeanwhile, std::string& error) {
  const RegularFileOpen created =
      openRegularFile(host_, hostPath(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW, kNewFileMode);
  // O_EXCL makes the create fail if the name exists. True is returned in that case too, with no
  // file opened, so the caller must look at the flag.
  madeMeanwhile = created.error == -EEXIST;
  if (madeMeanwhile) return true;
  if (!created.opened()) {
    error = "cannot create " + hostPath() + ": " + created.failureText();
    return false;
  }
  fd_ = created.fd;
  if (!lockForTheRun(error)) return false;
  writable_ = true;
  // The first entry must survive a crash: so must the record's name.
  const int directory =
      host_.open(directory_.empty() ? "/" : directory_, O_RDONLY | O_DIRECTORY, 0);
  // Flushing a file does not by itself make its directory entry lasting; on POSIX systems the
  // directory is flushed for that.
  const int synced = directory < 0 ? directory : host_.sync(directory);
  if (directory >= 0) host_.close(directory);
  if (synced < 0) {
    error = "cannot flush " + directory_ + ": " + hostErrorText(synced);
    return false;
  }
  return true;
}

// Writes one stamped entry at wholeLength_ and flushes it, and only then updates states_. On
// failure neither states_ nor wholeLength_ changes, so a partly written entry is cut off by the
// next call.
bool DoneRecord::append(const std::string& entry, std::uint16_t board, const ShortString& path,
                        const LineState& state, std::string& error) {
  if (!writable_) {
    error = "cannot write " + hostPath() + ": " + hostErrorText(writeRefusal_);
    return false;
  }
  // A new record is left empty by create(); its opening comment goes out together with the first
  // entry.
  const bool first = wholeLength_ == 0;
  const std::string bytes = (first ? std::string(kFirstLine) : std::string()) + stampOf(clock_()) +
                            " " + entry + kLineEnd;
  auto failed = [&](int negatedErrno) {
    error = "cannot write " + hostPath() + ": " + hostErrorText(negatedErrno);
    return false;
  };
  // A remnant of an entry that was being written when a run ended goes first.
  const std::int64_t length = host_.seek(fd_, 0, SEEK_END);
  if (length < 0) return failed(static_cast<int>(length));
  // With 200 bytes of whole entries and 17 of a broken one, the file is 217 long and is cut back
  // to 200. Appending without the cut would join the new entry to the remnant and make an
  // unreadable line.
  if (length != wholeLength_) {
    const int cut = host_.truncate(fd_, wholeLength_);
    if (cut < 0) return failed(cut);
  }
  const std::int64_t position = host_.seek(fd_, wholeLength_, SEEK_SET);
  if (position < 0) return failed(static_cast<int>(position));
  std::size_t written = 0;
  while (written < bytes.size()) {
    const ssize_t count = host_.write(fd_, bytes.data() + written, bytes.size() - written);
    // A write that takes no bytes is treated as a full disk, since trying again could loop
    // forever.
    if (count <= 0) return failed(count < 0 ? static_cast<int>(count) : -ENOSPC);
    written += static_cast<std::size_t>(count);
  }
  const int synced = host_.sync(fd_);
  if (synced < 0) return failed(synced);
  wholeLength_ += static_cast<std::int64_t>(bytes.size());
  LineState& kept = states_[doneKeyOf(board, path)];
  // Copied before `kept` is overwritten. The states passed for WRITTEN, DONE and PUTBACK carry no
  // BEGUN values, so the earlier ones are put back here, just as readDoneStates does on replay.
  const BegunLine begun = kept.begun;
  kept = state;
  if (state.stage != LineState::Stage::begun) kept.begun = begun;
  return true;
}

// Called with the base's lengths and counter and the first number to be used. The order of the
// words must match readEntry, which expects 11 of them after the stamp. A missing date is written
// as 0 and a missing kind as "attribute", and both read back as values that are set.
bool DoneRecord::begun(std::uint16_t board, const ShortString& path, const BegunLine& line,
                       std::string& error) {
  const std::string entry =
      "BEGUN " + std::to_string(board) + " " + path.str() + " " + std::to_string(line.count) + " " +
      std::to_string(line.headerLength) + " " + std::to_string(line.textLength) + " " +
      std::to_string(line.indexLength) + " " + std::to_string(line.modCounter) + " " +
      std::to_string(line.firstNumber) + " " + std::to_string(line.processedDate.value_or(0)) +
      " " + std::string(nameOfKind(line.kind.value_or(AreaKind::byAttribute)));
  return append(entry, board, path, {LineState::Stage::begun, line, 0}, error);
}

bool DoneRecord::putBack(std::uint16_t board, const ShortString& path, std::string& error) {
  // Older entries stay in the file; this one outweighs them because the last entry read for a key
  // sets its stage.
  return append("PUTBACK " + std::to_string(board) + " " + path.str(), board, path,
                {LineState::Stage::none, {}, 0}, error);
}

bool DoneRecord::written(std::uint16_t board, const ShortString& path, std::string& error) {
  return append("WRITTEN " + std::to_string(board) + " " + path.str(), board, path,
                {LineState::Stage::written, {}, 0}, error);
}

// `count` is what doneNumbers compares with the count in BEGUN, so it must be the number of
// messages really moved. A count of 0 is valid and gives an empty range.
bool DoneRecord::done(std::uint16_t board, const ShortString& path, std::uint32_t count,
                      std::string& error) {
  return append("DONE " + std::to_string(board) + " " + path.str() + " " + std::to_string(count),
                board, path, {LineState::Stage::done, {}, count}, error);
}

}  // namespace tolvex
