// libFuzzer target: the Hudson reader and a whole run of tolvex-move on
// arbitrary Hudson files in memory (the input's layout: hudson_fuzz_input.h).
// The run carries out a batch file of one line, the input's board into
// C:\JAM\BASE, or two when the next board is appended to the same base; it
// is run a second time when the input asks.
//
// Besides crashes, hangs, leaks and undefined behaviour, each run is checked
// for what no input may cause: a board's messages out of number order or
// from another board; a message the reader calls movable whose text it
// cannot read or that is longer than its blocks hold; an exit code the
// program does not document; a changed Hudson file or a file left anywhere
// but the JAM base and the record of what is done; and after a run that
// ends done, a JAM base the project's strict reader refuses, or that holds
// other than the movable messages, numbered from 1, with counters to match,
// texts no longer than their Hudson texts, subfields within their limits and
// control lines' values without CR or LF, and no header the index does not
// name, and (with the BBS's users) last-read records other than one per
// live user of a name, each pointing at one of the moved messages. A
// second run moves nothing and leaves the base byte for byte.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "dos/dos_files.h"
#include "dos/environment.h"
#include "fixtures/bbs_user_files_builder.h"
#include "formats/hudson/hudson_layout.h"
#include "formats/hudson/hudson_reader.h"
#include "formats/jam/jam_reader.h"
#include "hudson_fuzz_input.h"
#include "move/move_program.h"
#include "support/memory_file_system.h"
#include "text/code_page.h"
#include "text/failure.h"

namespace tolvex {
namespace {

constexpr char kHudsonDirectory[] = "/c/FIDO/HUDSON";
constexpr char kWorkDirectory[] = "/c/WORK";
constexpr char kBatchFile[] = "/c/WORK/RIDARUZU.BAT";
constexpr char kRecordFile[] = "/c/WORK/TOLVMOVE.LOG";
constexpr char kJamBase[] = "C:\\JAM\\BASE";
constexpr const char* kJamFiles[] = {"/c/JAM/BASE.JHR", "/c/JAM/BASE.JDT", "/c/JAM/BASE.JDX",
                                     "/c/JAM/BASE.JLR"};
constexpr std::uint32_t kMoveDate = 1709294400;

/// What the reader found of a board: its movable messages' text lengths.
using MovableTexts = std::vector<std::size_t>;

[[noreturn]] void violated(const char* what) {
  std::fprintf(stderr, "tolvex move fuzz: %s\n", what);
  std::abort();
}

void addFile(test::MemoryFileSystem& disk, const char* name,
             const std::optional<std::string>& bytes) {
  if (bytes) disk.addFile(std::string(kHudsonDirectory) + "/" + name, *bytes, false);
}

MovableTexts readBoard(HudsonBase& base, unsigned board) {
  std::vector<HudsonMessageEntry> messages;
  std::string error;
  if (!base.boardMessages(board, messages, error)) violated("a board of a base in memory unread");
  MovableTexts movable;
  for (std::size_t i = 0; i < messages.size(); ++i) {
    const HudsonMessageEntry& message = messages[i];
    if (i > 0 && messages[i - 1].number > message.number) violated("messages out of order");
    if (!message.movable()) continue;
    if (message.header.board != board) violated("a movable message of another board");
    std::string text;
    if (!base.readText(message.header, text, error)) violated("a movable message's text unread");
    if (text.size() > std::size_t{message.header.numBlocks} * hudson_layout::kTextBlockCapacity) {
      violated("a text longer than its blocks");
    }
    movable.push_back(text.size());
  }
  return movable;
}

int moveOnce(test::MemoryFileSystem& disk) {
  std::ostringstream out, err;
  MoveRun run{disk,
              Environment({"TOLVEX_DRIVE_C=/c"}),
              HostEncoding(true),
              out,
              err,
              {},
              {},
              kMoveDate,
              LockWait{std::chrono::milliseconds(0),
                       std::chrono::milliseconds(0),
                       [](std::chrono::milliseconds) {},
                       {},
                       {}},
              {},
              [] { return kMoveDate; }};
  const int exitCode = runMove({"--hudson", kHudsonDirectory}, run);
  const bool documented = (exitCode >= move_exit::kDone && exitCode <= move_exit::kRecordFailed) ||
                          exitCode == move_exit::kLastReadsLeftOut;
  if (!documented) {
    violated("an exit code the program does not document");
  }
  return exitCode;
}

std::map<std::string, std::string> filesOf(const test::MemoryFileSystem& disk) {
  std::map<std::string, std::string> files;
  for (const std::string& path : disk.files()) files[path] = *disk.fileBytes(path);
  return files;
}

/// The BBS's users of an input with kWithUsers: two live names, one of
/// them again in other letters, a deleted user and one without a name.
std::string fuzzUsers() {
  UserFileBuilder users;
  for (const BbsUserRecord& user : std::initializer_list<BbsUserRecord>{
           {"Ruth Imbach"}, {"Joe Sixpack", true}, {""}, {"RUTH IMBACH"}, {"Hans Egli"}}) {
    users.add(user);
  }
  return users.bytes(UserFileLayout::records158);
}
constexpr std::size_t kLiveUserNames = 2;

/// The last-read records of a moved base: one at most per live user's
/// name, keyed by its CRC, each at one of the messages.
void checkLastReads(const JamBaseImage& base, std::size_t messages) {
  if (base.lastReads.size() > kLiveUserNames) violated("more last-read records than users");
  for (std::size_t i = 0; i < base.lastReads.size(); ++i) {
    const JamLastReadRecord& record = base.lastReads[i];
    if (record.userId != record.userCrc) violated("a last-read record's UserID is not its CRC");
    if (record.lastReadMsg != record.highReadMsg || record.lastReadMsg == 0 ||
        record.lastReadMsg > messages) {
      violated("a last-read record points at no moved message");
    }
    for (std::size_t j = 0; j < i; ++j) {
      if (base.lastReads[j].userCrc == record.userCrc) violated("a user's record twice");
    }
  }
}

/// Whether a subfield holds the value of a control line of the text (not a
/// name, the subject or a file it names).
bool takenFromTheText(std::uint16_t loId) {
  using namespace jam_subfield;
  for (const std::uint16_t id :
       {kMsgId, kReplyId, kPid, kTrace, kFtsKludge, kSeenBy2D, kPath2D, kFlags, kTzUtcInfo}) {
    if (loId == id) return true;
  }
  return false;
}

/// The base after a run that ended done holds exactly the movable
/// messages, whole.
void checkJamBase(test::MemoryFileSystem& disk, const MovableTexts& movable) {
  Failures failures;
  const HostEncoding encoding(true);
  const Environment drives({"TOLVEX_DRIVE_C=/c"});
  DosFiles files(disk, drives, encoding, failures);
  std::string error;
  const std::optional<JamBaseImage> base = readJamBase(files, encoding, kJamBase, error);
  if (movable.empty() && !base) return;  // nothing to move may leave no base
  if (!base) violated("the strict reader refuses the moved base");
  if (base->messages.size() != movable.size()) violated("the base holds other than the messages");
  if (base->fixed.activeMsgs != movable.size()) violated("ActiveMsgs does not count the messages");
  if (base->fixed.baseMsgNum != 1) violated("a new base does not begin at 1");
  if (base->unindexedHeaders != 0 || base->unwalkableBytes != 0) {
    violated("the base holds headers the index does not name");
  }
  for (std::size_t i = 0; i < movable.size(); ++i) {
    const JamMessage& message = base->messages[i];
    if (message.number != i + 1 || message.header.messageNumber != i + 1) {
      violated("a message out of its number");
    }
    if (message.text.size() > movable[i]) violated("a text longer than its Hudson text");
    for (const JamSubfield& subfield : message.subfields) {
      if (subfield.data.size() > jam_subfield::limitOf(subfield.loId)) {
        violated("a subfield longer than its limit");
      }
      if (takenFromTheText(subfield.loId) &&
          subfield.data.find_first_of("\r\n") != std::string::npos) {
        violated("a control line's subfield that holds a CR or LF");
      }
    }
  }
  checkLastReads(*base, movable.size());
}

void checkLeftFiles(const std::map<std::string, std::string>& before,
                    const std::map<std::string, std::string>& after) {
  for (const auto& [path, bytes] : before) {
    const auto now = after.find(path);
    if (now == after.end() || now->second != bytes) violated("a file that was there changed");
  }
  for (const auto& entry : after) {
    const std::string& path = entry.first;
    const bool allowed =
        before.contains(path) || path == kRecordFile ||
        std::find(std::begin(kJamFiles), std::end(kJamFiles), path) != std::end(kJamFiles);
    if (!allowed) violated("a file was left behind");
  }
}

std::string batchFor(const fuzz::HudsonFuzzInput& input) {
  std::string batch =
      "@ECHO OFF\r\nZELCONV " + std::to_string(input.board) + " " + kJamBase + "\r\n";
  if ((input.choices & fuzz::kAppendNextBoard) != 0) {
    batch += "ZELCONV " + std::to_string(input.board % fuzz::kBoards + 1) + " " + kJamBase + "\r\n";
  }
  return batch;
}

void runOnce(std::string_view bytes) {
  const fuzz::HudsonFuzzInput input = fuzz::decodeHudsonFuzzInput(bytes);
  test::MemoryFileSystem disk(kWorkDirectory);
  disk.addDirectory(kHudsonDirectory);
  disk.addDirectory("/c/JAM");
  addFile(disk, hudson_layout::kInfoFileName, input.info);
  addFile(disk, hudson_layout::kIndexFileName, input.index);
  addFile(disk, hudson_layout::kHeaderFileName, input.header);
  addFile(disk, hudson_layout::kTextFileName, input.text);
  if ((input.choices & fuzz::kWithUsers) != 0) {
    addFile(disk, user_file_layout::kUserFileName, fuzzUsers());
    addFile(disk, hudson_layout::kLastReadFileName, input.header.value_or(""));
  }
  disk.addFile(kBatchFile, batchFor(input));

  const HostEncoding encoding(true);
  std::string error;
  MovableTexts movable;
  bool readable = false;
  {
    std::unique_ptr<HudsonBase> base = HudsonBase::open(disk, encoding, kHudsonDirectory, error);
    if (base == nullptr && error.empty()) violated("a base refused without a reason");
    if (base != nullptr) {
      readable = true;
      movable = readBoard(*base, input.board);
      if ((input.choices & fuzz::kAppendNextBoard) != 0) {
        const MovableTexts next = readBoard(*base, input.board % fuzz::kBoards + 1);
        movable.insert(movable.end(), next.begin(), next.end());
      }
    }
  }

  const std::map<std::string, std::string> before = filesOf(disk);
  const int exitCode = moveOnce(disk);
  const std::map<std::string, std::string> after = filesOf(disk);
  checkLeftFiles(before, after);
  if (!readable && exitCode != move_exit::kHudsonUnusable) {
    violated("an unreadable Hudson base did not end the run");
  }
  const bool done = exitCode == move_exit::kDone || exitCode == move_exit::kDamageLeftOut ||
                    exitCode == move_exit::kLastReadsLeftOut;
  if (!done) return;
  checkJamBase(disk, movable);
  if ((input.choices & fuzz::kMoveAgain) == 0) return;
  const int again = moveOnce(disk);
  if (again != move_exit::kDone && again != move_exit::kDamageLeftOut) {
    violated("a second run of a done batch failed");
  }
  std::map<std::string, std::string> afterAgain = filesOf(disk);
  std::map<std::string, std::string> withoutRecord = after;
  afterAgain.erase(kRecordFile);
  withoutRecord.erase(kRecordFile);
  if (afterAgain != withoutRecord) violated("a second run changed the JAM base");
}

}  // namespace
}  // namespace tolvex

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  tolvex::runOnce(std::string_view(reinterpret_cast<const char*>(data), size));
  return 0;
}
