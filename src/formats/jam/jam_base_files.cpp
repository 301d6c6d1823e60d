// Opening, creating, locking, reading and writing the files of a JAM base.
#include "formats/jam/jam_base_files.h"

#include <algorithm>
#include <thread>

#include "dos/regular_file.h"
#include "text/code_page.h"
#include "text/failure.h"

namespace tolvex {

namespace {

using namespace jam_layout;

// Looking, closing and comparing walk the files in this order, so the first failure reported is
// the header's when several files have one.
constexpr JamFile kAllFiles[] = {JamFile::header, JamFile::text, JamFile::index, JamFile::lastRead};

// The enumerator's value is the index into `looks_`, `handles_`, `open_` and `created_`, header 0
// to lastRead 3; a further enumerator would need those four-element arrays to grow with it.
std::size_t slot(JamFile file) {
  return static_cast<std::size_t>(file);
}

const char* extensionOf(JamFile file) {
  switch (file) {
    case JamFile::header:
      return kHeaderExtension;
    case JamFile::text:
      return kTextExtension;
    case JamFile::index:
      return kIndexExtension;
    case JamFile::lastRead:
      return kLastReadExtension;
  }
  return "";
}

// Whether the first `length` bytes of a header file are the start of a new
// base's fixed header, as a creation cut off while it wrote it leaves them:
// every byte but the creation date as a new base has it.
bool isBegunFixedHeader(const unsigned char* bytes, std::int64_t length) {
  // A default header is the right pattern because `openOrCreate` writes exactly that, with only
  // the creation date set.
  const std::string fresh = encodeFixedHeader(JamFixedHeader{});
  for (std::size_t i = 0; i < static_cast<std::size_t>(length) && i < fresh.size(); ++i) {
    const bool date = i >= kDateCreatedOffset && i < kDateCreatedOffset + kDateCreatedSize;
    if (!date && bytes[i] != static_cast<unsigned char>(fresh[i])) return false;
  }
  return true;
}

}  // namespace

JamBaseFiles::JamBaseFiles(DosFiles& files, const HostEncoding& encoding,
                           const ShortString& basePath)
    : files_(files), basePath_(basePath), shownPath_(encoding.toHostReadable(basePath.view())) {}

JamBaseFiles::~JamBaseFiles() {
  closeAll();
}

// Unlocks while the header's handle is still open, then closes only what `open_` marks. Clearing
// the flags makes a second call harmless, which matters because both the destructor and
// `openOrCreate` call this.
void JamBaseFiles::closeAll() {
  if (locked_) files_.fileUnlockRegion(handles_[slot(JamFile::header)], 0, 1);
  locked_ = false;
  for (const JamFile file : kAllFiles) {
    if (open_[slot(file)]) files_.fileClose(handles_[slot(file)]);
    open_[slot(file)] = false;
  }
}

// Keeps everything up to and including the last backslash: "C:\JAM\NET" has it at 6, so 7
// characters stay, "C:\JAM\". Without a backslash, `rfind` gives npos, npos + 1 wraps to 0 and the
// result is empty.
ShortString JamBaseFiles::directory() const {
  const std::string path = basePath_.str();
  return ShortString(path.substr(0, path.rfind('\\') + 1));
}

ShortString JamBaseFiles::nameOf(JamFile file) const {
  return ShortString(basePath_.str() + extensionOf(file));
}

std::string JamBaseFiles::shownName(JamFile file) const {
  return shownPath_ + extensionOf(file);
}

// Takes the reason from `lastError()` as it stands at the moment of the call, and returns false so
// that a caller can return the result directly.
bool JamBaseFiles::fail(JamFile file, const std::string& what) {
  error_ = what + " " + shownName(file) + ": " + failureText(files_.lastError()).str();
  return false;
}

// Works in two steps: it first records existence and length of each file in `looks_`, opening them
// read-only one at a time, then judges the four together. `openOrCreate` relies on the `looks_`
// left here to choose between opening and creating each file.
JamBasePresence JamBaseFiles::look(JamBaseState* state) {
  unsigned char headerStart[kFixedHeaderSize] = {};
  bool any = false;
  for (const JamFile file : kAllFiles) {
    FileLook& look = looks_[slot(file)];
    // Forgets what an earlier look found; otherwise a file deleted since then would still count as
    // existing, with its old length.
    look = FileLook{};
    if (!files_.fileExists(nameOf(file))) {
      // An entry that is no regular file (a directory, a FIFO, a device, a
      // link to nothing) is neither read nor replaced by a new file.
      if (files_.entryAt(nameOf(file)).kind == EntryKind::none) continue;
      error_ = shownName(file) + ": " +
               openRefusalText(files_, nameOf(file), dos_error::kAccessDenied) +
               "; it is left as it is";
      return JamBasePresence::refused;
    }
    any = true;
    look.exists = true;
    FileHandle handle = 0;
    if (!files_.fileOpen(nameOf(file), readOnly, handle)) {
      fail(file, "cannot open");
      return JamBasePresence::unreadable;
    }
    look.length = files_.fileLength(handle);
    bool read = true;
    // Only the header's content matters to the judgement. A header shorter than the fixed part is
    // read as far as it goes, and the rest of `headerStart` stays zero; an empty one is not read
    // at all.
    if (file == JamFile::header && look.length > 0) {
      const auto wanted = static_cast<unsigned>(
          std::min<std::int64_t>(look.length, static_cast<std::int64_t>(kFixedHeaderSize)));
      read = files_.fileRead(handle, headerStart, wanted) == wanted;
    }
    files_.fileClose(handle);
    if (look.length < 0 || !read) {
      fail(file, "cannot read");
      return JamBasePresence::unreadable;
    }
  }
  // With none of the four there, the base can be created only if the header's name leads to a
  // place on the host, so this is settled before anything is created.
  if (!any) {
    if (!files_.hostPath(nameOf(JamFile::header))) {
      error_ = "the directory of " + shownPath_ + " does not exist";
      return JamBasePresence::refused;
    }
    return JamBasePresence::missing;
  }
  const FileLook& header = looks_[slot(JamFile::header)];
  const FileLook& text = looks_[slot(JamFile::text)];
  const FileLook& index = looks_[slot(JamFile::index)];
  // A base holds no message while its data files are empty or missing: only
  // then may what is missing of it be made (a creation this program began
  // and did not finish).
  const bool holdsNoMessage = text.length == 0 && index.length == 0;
  // A missing file has length 0 from the reset above, so missing and empty count alike. No .JHR
  // with both data files at 0 is usable; no .JHR with a .JDT of 500 bytes is refused, since a new
  // header would disown that text. The last-read file has no say here.
  if (!header.exists || header.length == 0) {
    if (!holdsNoMessage) {
      error_ = shownName(JamFile::header) + (header.exists ? " is empty" : " is missing") +
               " but the base holds data: not a JAM base";
      return JamBasePresence::refused;
    }
    return JamBasePresence::usable;
  }
  // A cut-off header is usable only if its bytes agree with a new one; `openOrCreate` then writes
  // the fixed header again from offset 0. `state` is not filled on this path, as there is no whole
  // header to decode.
  if (header.length < static_cast<std::int64_t>(kFixedHeaderSize) && holdsNoMessage &&
      isBegunFixedHeader(headerStart, header.length)) {
    return JamBasePresence::usable;
  }
  if (header.length < static_cast<std::int64_t>(kFixedHeaderSize) ||
      !hasJamSignature(headerStart)) {
    error_ = shownName(JamFile::header) + " is not a JAM header file";
    return JamBasePresence::refused;
  }
  // A header file of exactly the fixed size has no message header after it, which is how a
  // creation stopped before its data files leaves it. Only then may .JDT or .JDX be absent. A
  // missing .JLR is no reason to refuse, because `openOrCreate` makes it.
  const bool headerOnly = header.length == static_cast<std::int64_t>(kFixedHeaderSize);
  for (const JamFile file : {JamFile::text, JamFile::index}) {
    if (!looks_[slot(file)].exists && !(headerOnly && holdsNoMessage)) {
      error_ = shownName(file) + " is missing: not a whole JAM base";
      return JamBasePresence::refused;
    }
  }
  // `indexCount()` divides and drops the remainder, so a torn record would go unnoticed there: 20
  // bytes of 8-byte records would count as 2.
  if (index.length % static_cast<std::int64_t>(kIndexRecordSize) != 0) {
    error_ = shownName(JamFile::index) + " is not a whole number of index records";
    return JamBasePresence::refused;
  }
  if (state != nullptr) {
    state->fixed = decodeFixedHeader(headerStart);
    state->headerLength = header.length;
    state->textLength = text.length;
    state->indexLength = index.length;
    state->lastReadLength = looks_[slot(JamFile::lastRead)].length;
  }
  return JamBasePresence::usable;
}

// `open_` is set only after success, so `closeAll` never closes a handle that was not obtained.
bool JamBaseFiles::openExisting(JamFile file, int mode) {
  if (!files_.fileOpen(nameOf(file), mode, handles_[slot(file)])) {
    return fail(file, "cannot open");
  }
  open_[slot(file)] = true;
  return true;
}

bool JamBaseFiles::createNew(JamFile file) {
  if (!files_.fileCreateNew(nameOf(file), handles_[slot(file)])) {
    // Saved at once, because the calls below go through `files_` too and may replace its last
    // error.
    const int refused = files_.lastError();
    // Where no file was when the base was looked at, one may be now: another
    // run or program creates the same base at the same time.
    files_.forgetListings();
    // Access denied together with a file that is there now means that the other side won the race;
    // the same error with no such file is an ordinary refusal and is reported as one.
    if (refused == dos_error::kAccessDenied && files_.fileExists(nameOf(file))) {
      error_ = shownName(file) +
               " was created by another run or program at the same time: the base is left to it;"
               " run tolvex-move again";
    } else {
      error_ = "cannot create " + shownName(file) + ": " + failureText(refused).str();
    }
    return false;
  }
  open_[slot(file)] = true;
  created_[slot(file)] = true;
  return true;
}

// The header file comes first and gets its fixed header at once; the data
// files follow, the last-read file last: a reader that opens a base only
// when all four files are there never meets a header file without its
// fixed header. Every file is created only where none is, so that a look
// gone wrong can never replace a file.
bool JamBaseFiles::openOrCreate(std::uint32_t dateCreated, bool writeLastRead, bool& created) {
  created = false;
  // Lets the object be opened again: handles and lock of an earlier opening are given up first,
  // and the marks of what was created start afresh.
  closeAll();
  for (bool& made : created_) made = false;
  const JamBasePresence presence = look();
  if (presence == JamBasePresence::refused || presence == JamBasePresence::unreadable) {
    return false;
  }
  // This still describes the file as `look` found it: after `createNew` its length here remains 0,
  // which is what sends a new file into the branch below.
  const FileLook& header = looks_[slot(JamFile::header)];
  // A false return from here on leaves the files opened so far open; the next `openOrCreate` or
  // the destructor closes them.
  if (!(header.exists ? openExisting(JamFile::header) : createNew(JamFile::header))) return false;
  // Covers a new, an empty and a begun header alike. With 300 bytes of a begun header on disk, the
  // whole fixed header is written over them from offset 0. The flush comes before the data files
  // are created, so that their presence implies a header already handed to the disk.
  if (header.length < static_cast<std::int64_t>(kFixedHeaderSize)) {
    JamFixedHeader fixed;
    fixed.dateCreated = dateCreated;
    if (!writeAt(JamFile::header, 0, encodeFixedHeader(fixed)) || !flush(JamFile::header)) {
      return false;
    }
    created = true;
    // Set even when the header file was there already: the run that began it may have stopped
    // before flushing the directory, so the sync below must cover its entry too.
    created_[slot(JamFile::header)] = true;
  }
  for (const JamFile file : {JamFile::text, JamFile::index}) {
    if (!(looks_[slot(file)].exists ? openExisting(file) : createNew(file))) return false;
  }
  // Opened even when it is not written, so that it is kept apart from the
  // files the run reads as the others are.
  const JamFile lastRead = JamFile::lastRead;
  // `writeLastRead` affects only a .JLR that exists; a missing one is created whatever its value.
  if (!(looks_[slot(lastRead)].exists ? openExisting(lastRead, writeLastRead ? readWrite : readOnly)
                                      : createNew(lastRead))) {
    return false;
  }
  // Flushing a file does not by itself make its new name in the directory last, so the directory
  // is flushed as well, once, after the last creation.
  const bool madeEntries =
      std::any_of(std::begin(created_), std::end(created_), [](bool made) { return made; });
  if (madeEntries && !files_.syncDirectory(directory())) {
    return fail(JamFile::header, "cannot flush the directory of");
  }
  return true;
}

// Compares the identities of the open handles, not names, since two different names can lead to
// one file. It therefore has to run after `openOrCreate`; a file that is not open is skipped.
bool JamBaseFiles::keepApartFrom(const std::vector<NamedFile>& others) {
  for (const JamFile file : kAllFiles) {
    if (!open_[slot(file)]) continue;
    const std::optional<FileIdentity> identity = files_.fileIdentity(handles_[slot(file)]);
    for (const NamedFile& other : others) {
      if (identity && *identity == other.identity) {
        error_ = shownName(file) + " is the same file as " + other.name +
                 " (through a link or a second name): it is not written";
        return false;
      }
    }
  }
  return true;
}

// Counts in whole tenths and drops the rest: 1250 ms gives 12 tenths, shown as "1.2 s", while
// 10000 ms gives 100 tenths and no decimal.
std::string LockWait::limitText() const {
  const auto tenths = limit.count() / 100;
  return std::to_string(tenths / 10) + (tenths % 10 != 0 ? "." + std::to_string(tenths % 10) : "") +
         " s";
}

// Needs the header handle from `openOrCreate`. The lock is tried before the limit is looked at, so
// even a limit of 0 gets one try. The steady clock keeps a change of the system time from
// stretching or cutting the wait.
bool JamBaseFiles::lock(const LockWait& wait) {
  const auto start = std::chrono::steady_clock::now();
  const FileHandle handle = handles_[slot(JamFile::header)];
  for (bool first = true;; first = false) {
    if (files_.fileLockRegion(handle, 0, 1)) {
      locked_ = true;
      return true;
    }
    // Only a lock held elsewhere is worth waiting for; another error would not pass with time and
    // ends the call at once.
    if (files_.lastError() != dos_error::kLockViolation)
      return fail(JamFile::header, "cannot lock");
    if (first && wait.waiting) wait.waiting();
    const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now() - start);
    // Checked between tries, so the wait can overrun by about one interval: with 10 s and 100 ms,
    // a check at 9.95 s still sleeps and tries once more.
    if (waited >= wait.limit) {
      error_ = shownPath_ + " is locked by another program (waited " + wait.limitText() + ")";
      return false;
    }
    if (wait.givenUp && wait.givenUp()) {
      error_ = shownPath_ + " is locked by another program; the wait was given up";
      return false;
    }
    if (wait.sleep) {
      wait.sleep(wait.interval);
    } else {
      std::this_thread::sleep_for(wait.interval);
    }
  }
}

// Reads through the handles already open, unlike `look`, which opens the files by name. Called
// under the lock, its answer holds for as long as other writers respect that lock.
bool JamBaseFiles::readState(JamBaseState& state) {
  unsigned char fixed[kFixedHeaderSize];
  if (!readAt(JamFile::header, 0, fixed, sizeof fixed)) return false;
  if (!hasJamSignature(fixed)) {
    error_ = shownName(JamFile::header) + " is not a JAM header file";
    return false;
  }
  state.fixed = decodeFixedHeader(fixed);
  // The two arrays are paired by position: each file must stand at the same place as the field
  // that takes its length.
  const JamFile files[] = {JamFile::header, JamFile::text, JamFile::index, JamFile::lastRead};
  std::int64_t* lengths[] = {&state.headerLength, &state.textLength, &state.indexLength,
                             &state.lastReadLength};
  for (int i = 0; i < 4; ++i) {
    *lengths[i] = files_.fileLength(handles_[slot(files[i])]);
    if (*lengths[i] < 0) return fail(files[i], "cannot read");
    // Seeks take a signed 32-bit offset, so a larger file could not be reached to its end.
    if (*lengths[i] > kLargestOffset) {
      error_ = shownName(files[i]) + " is larger than 2 GiB";
      return false;
    }
  }
  if (state.indexLength % static_cast<std::int64_t>(kIndexRecordSize) != 0) {
    error_ = shownName(JamFile::index) + " is not a whole number of index records";
    return false;
  }
  return true;
}

// The range is checked before the offset is narrowed to 32 bits. A single read may return less
// than asked, so the loop goes on until n bytes are in; on failure the buffer may hold a part of
// them.
bool JamBaseFiles::readAt(JamFile file, std::int64_t offset, void* buffer, std::size_t n) {
  const FileHandle handle = handles_[slot(file)];
  if (offset < 0 || offset > kLargestOffset ||
      files_.fileSeek(handle, static_cast<std::int32_t>(offset), fromStart) != offset) {
    return fail(file, "cannot read");
  }
  auto* bytes = static_cast<unsigned char*>(buffer);
  std::size_t got = 0;
  while (got < n) {
    const unsigned count = files_.fileRead(handle, bytes + got, static_cast<unsigned>(n - got));
    if (count == 0) {
      // The end of the file, or a refused read: either way the bytes are not there.
      error_ = "cannot read " + shownName(file) + " at " + std::to_string(offset + got);
      return false;
    }
    got += count;
  }
  return true;
}

// Succeeds only if all `count` records are there, so the caller keeps `first + count` within
// `indexCount()`. On failure `records` is empty, not left with its former content.
bool JamBaseFiles::readIndex(std::uint32_t first, std::uint32_t count,
                             std::vector<JamIndexRecord>& records) {
  records.clear();
  if (count == 0) return true;
  std::vector<unsigned char> bytes(std::size_t{count} * kIndexRecordSize);
  // Widened before multiplying: record 600000000 lies at 4800000000, which 32 bits would wrap to a
  // wrong but valid-looking offset; `readAt` refuses it instead.
  if (!readAt(JamFile::index, std::int64_t{first} * kIndexRecordSize, bytes.data(), bytes.size())) {
    return false;
  }
  records.reserve(count);
  for (std::size_t at = 0; at < bytes.size(); at += kIndexRecordSize) {
    records.push_back(decodeIndexRecord(
        std::span<const unsigned char, kIndexRecordSize>(bytes.data() + at, kIndexRecordSize)));
  }
  return true;
}

// The signature check catches an offset that does not point at a message header. `header` is
// assigned only on success, and the subfields that follow the fixed part are not read.
bool JamBaseFiles::readMessageHeader(std::uint32_t offset, JamMessageHeader& header) {
  unsigned char bytes[kMessageHeaderSize];
  if (!readAt(JamFile::header, offset, bytes, sizeof bytes)) return false;
  if (!hasJamSignature(bytes)) {
    error_ = shownName(JamFile::header) + " holds no message header at " + std::to_string(offset);
    return false;
  }
  header = decodeMessageHeader(bytes);
  return true;
}

// The end of the write is checked, not just its start, so a write that would pass the limit is
// refused before any byte changes. A failure later in the loop can leave the first part written.
bool JamBaseFiles::writeAt(JamFile file, std::int64_t offset, std::string_view bytes) {
  const FileHandle handle = handles_[slot(file)];
  if (offset < 0 || offset + static_cast<std::int64_t>(bytes.size()) > kLargestOffset) {
    error_ = shownName(file) + " would grow larger than 2 GiB";
    return false;
  }
  if (files_.fileSeek(handle, static_cast<std::int32_t>(offset), fromStart) != offset) {
    return fail(file, "cannot write");
  }
  std::size_t written = 0;
  while (written < bytes.size()) {
    const unsigned count = files_.fileWrite(handle, bytes.data() + written,
                                            static_cast<unsigned>(bytes.size() - written));
    if (count == 0) return fail(file, "cannot write");
    written += count;
  }
  return true;
}

// `fail` is evaluated only when the flush fails, and its false becomes the result.
bool JamBaseFiles::flush(JamFile file) {
  return files_.fileFlush(handles_[slot(file)]) || fail(file, "cannot flush");
}

bool JamBaseFiles::truncate(JamFile file, std::int64_t length) {
  return files_.fileTruncate(handles_[slot(file)], length) || fail(file, "cannot cut");
}

}  // namespace tolvex
