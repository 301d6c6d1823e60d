// A whole move on a temporary directory or in memory: drive C: is the
// directory (TOLVEX_DRIVE_C), the Hudson base lives in C:\HMB, the JAM bases
// in C:\JAM, and the current directory, which holds the batch file and the
// record of what is done, is C:\WORK. Every MoveWorld is fresh.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "dos/dos_files.h"
#include "dos/host_file_system.h"
#include "fixtures/area_file_builder.h"
#include "fixtures/bbs_user_files_builder.h"
#include "fixtures/hudson_base_builder.h"
#include "formats/gecho/setup_layout.h"
#include "formats/jam/jam_reader.h"
#include "move/move_program.h"
#include "support/jam_tosser.h"
#include "support/memory_file_system.h"
#include "support/temp_dir.h"
#include "text/failure.h"

namespace tolvex {

/// A subfield as a failing test shows it: its id and its data, bytes outside
/// printable ASCII as hex escapes.
inline void PrintTo(const JamSubfield& subfield, std::ostream* out) {
  *out << "{" << subfield.loId << ", \"";
  for (const char byte : subfield.data) {
    const auto value = static_cast<unsigned char>(byte);
    if (value >= 0x20 && value < 0x7F && byte != '"' && byte != '\\') {
      *out << byte;
    } else {
      static const char kHex[] = "0123456789ABCDEF";
      *out << "\\x" << kHex[value >> 4] << kHex[value & 0xF];
    }
  }
  *out << "\"}";
}

}  // namespace tolvex

namespace tolvex::test {

/// The date every test run moves at: 2024-03-01 12:00:00.
inline constexpr std::uint32_t kMoveDate = 1709294400;

/// Whether `text` holds `part`.
inline bool contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

struct MoveResult {
  int exitCode = -1;
  std::string out;
  std::string err;
};

class MoveWorld {
 public:
  /// On the real file system in a temporary directory, or (`inMemory`) on
  /// a file system in memory, where drive C: is /c.
  explicit MoveWorld(bool inMemory = false)
      : memory_(inMemory ? std::make_unique<MemoryFileSystem>("/c/WORK") : nullptr),
        posix_(root.at("WORK")) {
    for (const char* directory : {"HMB", "JAM", "WORK"}) makeDirectory(directory);
    host = &disk();
  }

  /// The file system the world's files are on.
  HostFileSystem& disk() { return memory_ ? static_cast<HostFileSystem&>(*memory_) : posix_; }
  /// The host path of drive C:, and of a path below it.
  std::string rootPath() const { return memory_ ? "/c" : root.path(); }
  std::string at(const std::string& relative) const { return rootPath() + "/" + relative; }
  std::string hudsonDirectory() const { return at("HMB"); }

  void makeDirectory(const std::string& relative) {
    if (memory_) {
      memory_->addDirectory(at(relative));
    } else {
      root.makeDirectory(relative);
    }
  }
  void writeFile(const std::string& relative, const std::string& bytes) {
    if (memory_) {
      memory_->addFile(at(relative), bytes);
    } else {
      root.writeFile(relative, bytes);
    }
  }
  std::string readFile(const std::string& relative) const {
    if (!memory_) return root.readFile(relative);
    const std::string* bytes = memory_->fileBytes(at(relative));
    return bytes != nullptr ? *bytes : std::string();
  }
  bool exists(const std::string& relative) const {
    return memory_ ? memory_->fileBytes(at(relative)) != nullptr : root.exists(relative);
  }
  /// Every file of a directory by name, with its bytes.
  std::map<std::string, std::string> filesIn(const std::string& relative) const {
    std::map<std::string, std::string> files;
    if (memory_) {
      const std::string prefix = at(relative) + "/";
      for (const std::string& path : memory_->files()) {
        if (path.starts_with(prefix) && path.find('/', prefix.size()) == std::string::npos) {
          files[path.substr(prefix.size())] = *memory_->fileBytes(path);
        }
      }
      return files;
    }
    for (const auto& entry : std::filesystem::directory_iterator(root.at(relative))) {
      const std::string name = entry.path().filename().string();
      files[name] = root.readFile(relative + "/" + name);
    }
    return files;
  }

  void writeHudson(const HudsonBaseBuilder& builder, bool lowerCaseNames = false) {
    const HudsonFiles files = builder.files();
    for (const auto& [name, bytes] : files.named(lowerCaseNames)) writeFile("HMB/" + name, *bytes);
  }

  /// Writes the BBS's user file and LASTREAD.BBS beside the Hudson base.
  void writeUsers(const UserFileBuilder& users, const LastReadBuilder& lastRead,
                  UserFileLayout layout = UserFileLayout::records1016) {
    writeFile("HMB/USERS.BBS", users.bytes(layout));
    writeFile("HMB/LASTREAD.BBS", lastRead.bytes());
  }

  /// Writes a batch file of converter lines (CR LF, as tolvex writes it).
  void writeBatch(const std::vector<std::string>& lines, const std::string& name = "RIDARUZU.BAT") {
    std::string text = "@ECHO OFF\r\nREM Batch created by TOLVEX version 1.11 \xE1\r\n\r\n";
    for (const std::string& line : lines) text += line + "\r\n";
    text += "\r\nREM eof - ZUDAZORO.BAT";
    writeFile("WORK/" + name, text);
  }

  /// Makes C:\JAM\FIDOSYS a base with messages of its own (board 11's), as
  /// one GEcho tossed mail into before the move, with no record of that
  /// line; whether the move of board 11 ended well.
  bool giveFidosysMessagesOfItsOwn() {
    if (run({"11", "C:\\JAM\\FIDOSYS"}).exitCode != 0) return false;
    return disk().unlink(at("WORK/TOLVMOVE.LOG")) == 0;
  }

  /// Runs tolvex-move with the Hudson base given by --hudson.
  MoveResult run(std::vector<std::string> arguments = {}, bool withHudsonOption = true) {
    if (withHudsonOption) {
      arguments.insert(arguments.begin(), hudsonDirectory());
      arguments.insert(arguments.begin(), "--hudson");
    }
    std::ostringstream out;
    std::ostringstream err;
    std::vector<std::string> entries = {"TOLVEX_DRIVE_C=" + rootPath()};
    entries.insert(entries.end(), environment.begin(), environment.end());
    MoveRun moveRun{*host,
                    Environment(entries),
                    HostEncoding(true),
                    out,
                    err,
                    fakeTerminal(outColumns),
                    fakeTerminal(errColumns),
                    kMoveDate,
                    lockWait,
                    endingSignal,
                    clock};
    MoveResult result;
    result.exitCode = runMove(arguments, moveRun);
    result.out = out.str();
    result.err = err.str();
    return result;
  }

  /// A JAM base as the project's strict reader reads it (nothing when it
  /// refuses the base; `error` says why).
  std::optional<JamBaseImage> jam(const std::string& dosPath, std::string* error = nullptr) {
    Failures failures;
    const HostEncoding encoding(true);
    const Environment drives({"TOLVEX_DRIVE_C=" + rootPath()});
    DosFiles files(disk(), drives, encoding, failures);
    std::string why;
    std::optional<JamBaseImage> image = readJamBase(files, encoding, dosPath, why);
    if (error != nullptr) *error = why;
    return image;
  }

  TempDir root;
  HostFileSystem* host;
  std::vector<std::string> environment;
  LockWait lockWait{std::chrono::milliseconds(300), std::chrono::milliseconds(20), {}, {}, {}};
  /// The width of the terminal standard output, or standard error, is
  /// taken to go to; 0 for none.
  unsigned outColumns = 0;
  unsigned errColumns = 0;
  /// Tells the run a signal asked it to end (0: none has).
  std::function<int()> endingSignal;
  /// The local time each entry of the record is written at.
  std::function<std::uint32_t()> clock = [] { return kMoveDate; };

 private:
  static TerminalColumns fakeTerminal(unsigned columns) {
    if (columns == 0) return {};
    return [columns] { return columns; };
  }

  std::unique_ptr<MemoryFileSystem> memory_;
  PosixFileSystem posix_;
};

/// A message as the tests compare it across moves: its names, subject and
/// text (its number, offsets and links follow from where it lands).
inline std::string messageKey(const JamMessage& message) {
  std::string key;
  for (const std::uint16_t id :
       {jam_subfield::kSenderName, jam_subfield::kReceiverName, jam_subfield::kSubject}) {
    const std::string* field = message.field(id);
    key += (field != nullptr ? *field : std::string("-")) + "|";
  }
  return key + message.text;
}

/// The key of a message another program tossed (support/jam_tosser.h).
inline std::string tossedKey(const std::string& subject, unsigned n) {
  return "Tosser|All|" + subject + " " + std::to_string(n) + "|" + tossedText(n);
}

/// The messages a base shows that are not deleted, each as often as shown.
inline std::multiset<std::string> activeMessages(const JamBaseImage& base) {
  std::multiset<std::string> keys;
  for (const JamMessage& message : base.messages) {
    if ((message.header.attribute & jam_attr::kDeleted) == 0) keys.insert(messageKey(message));
  }
  return keys;
}

/// Board 1: netmail with INTL, FMPT and TOPT, local and waiting to be sent,
/// and one received. Board 10: echomail with plain and hidden SEEN-BY,
/// PATH, MSGID and REPLY, a reply chain, deleted messages and texts of 0,
/// 255, 256 and many blocks with high-bit characters. Board 11: messages
/// between them in the files. Numbers from 1 in the order added:
///   1 netmail out, 2 echo, 3 board 11, 4 echo reply to 2, 5 echo deleted,
///   6 netmail in, 7 echo empty, 8 echo of 255 bytes, 9 board 11,
///   10 echo of 256 bytes, 11 echo reply to 2, deleted in MSGIDX only,
///   12 echo of many blocks, reply to 4, 13 echo reply to 2.
inline HudsonBaseBuilder standardHudsonBase() {
  HudsonBaseBuilder builder;
  HudsonMessage netOut;
  netOut.board = 1;
  netOut.from = "Ruth Imbach";
  netOut.to = "Joe Sixpack";
  netOut.subject = "The files";
  netOut.postDate = "06-15-94";
  netOut.postTime = "21:05";
  netOut.msgAttr = hudson_msg_attr::kNetmail | hudson_msg_attr::kLocal | hudson_msg_attr::kPrivate |
                   hudson_msg_attr::kUnmovedNetmail;
  netOut.netAttr = hudson_net_attr::kCrash | hudson_net_attr::kKillSent;
  netOut.origZone = 2;
  netOut.origNet = 301;
  netOut.origNode = 712;
  netOut.destZone = 2;  // the INTL line tells the true zones
  netOut.destNet = 234;
  netOut.destNode = 5;
  NetmailParts netParts;
  netParts.fmpt = 3;
  netParts.topt = 1;
  netOut.text = netmailText(netParts);
  netOut.cost = 12;
  builder.add(netOut);

  HudsonMessage echo;
  echo.board = 10;
  echo.from = "Hans M\x81ller";
  echo.to = "All";
  echo.subject = "Moving to JAM";
  echo.postDate = "12-31-99";
  echo.postTime = "23:59";
  echo.timesRead = 4;
  EchomailParts echoParts;
  echoParts.kludges = {"TZUTC: 0100", "CHRS: CP437 2"};
  echo.text = echomailText(echoParts);
  builder.add(echo);

  HudsonMessage other;
  other.board = 11;
  other.text = "Another board.\r";
  builder.add(other);

  HudsonMessage reply = echo;
  reply.from = "Ruth Imbach";
  reply.to = "Hans M\x81ller";
  reply.subject = "Re: Moving to JAM";
  reply.postDate = "01-02-00";
  reply.msgAttr = hudson_msg_attr::kLocal;
  EchomailParts replyParts;
  replyParts.msgid = "2:301/712 5f3e2a11";
  replyParts.reply = "2:301/712 5F3E2A10";
  replyParts.hiddenSeenBy = true;
  reply.text = echomailText(replyParts);
  builder.add(reply);
  builder.linkReply(2, 4);

  HudsonMessage deleted = echo;
  deleted.msgAttr = hudson_msg_attr::kDeleted;
  builder.add(deleted);

  HudsonMessage netIn = netOut;
  netIn.from = "Joe Sixpack";
  netIn.to = "Ruth Imbach";
  netIn.msgAttr = hudson_msg_attr::kNetmail | hudson_msg_attr::kReceived;
  netIn.netAttr = hudson_net_attr::kSent;
  NetmailParts inParts;
  inParts.intl = "";
  inParts.msgid = "1:234/5 12345678";
  netIn.text = netmailText(inParts);
  netIn.origZone = 1;
  netIn.origNet = 234;
  netIn.origNode = 5;
  netIn.destZone = 2;
  netIn.destNet = 301;
  netIn.destNode = 712;
  builder.add(netIn);

  HudsonMessage empty = echo;
  empty.text = "";
  builder.add(empty);

  HudsonMessage full = echo;
  full.text = std::string(254, 'x') + "\r";
  builder.add(full);

  builder.add(other);

  HudsonMessage twoBlocks = echo;
  twoBlocks.text = std::string(255, 'y') + "\r";
  builder.add(twoBlocks);

  HudsonMessage unindexed = reply;
  unindexed.deletedInIndex = true;
  builder.add(unindexed);

  HudsonMessage many = reply;
  many.nextReply = 0;
  EchomailParts manyParts;
  manyParts.msgid = "2:301/712 5f3e2a12";
  manyParts.body.clear();
  for (int i = 0; i < 200; ++i) {
    manyParts.body += "Line " + std::to_string(i) + ": \x84\x94\x81 \xE1 \x8D soft \xB0\xDB\r";
  }
  manyParts.body += "SEEN-BY: quoted in the body, not a control line\r";
  many.text = echomailText(manyParts);
  builder.add(many);
  builder.linkReply(4, 12);

  HudsonMessage sibling = reply;
  sibling.nextReply = 0;
  sibling.postTime = "08:00";
  builder.add(sibling);
  builder.linkReply(2, 13);
  return builder;
}

/// The BBS's users of the standard base and their pointers.
struct StandardUsers {
  UserFileBuilder users;
  LastReadBuilder lastRead;
};

/// Records 0 to 6: Ruth Imbach (board 1: 6, board 10: 5, a deleted
/// message), Hans Müller (board 10: 300, past its end), Joe Sixpack
/// (deleted; board 10: 12), Sysop (board 1: 1, board 10: 11, deleted in
/// MSGIDX.BBS), one without a name (board 10: 4), RUTH IMBACH (board 10:
/// 13, Ruth's name again) and Eva Early (board 10: 1, before its first
/// message; board 11: 9). Board 1's moved messages 1 and 6 become JAM 1 and
/// 2, board 10's 2, 4, 7, 8, 10, 12 and 13 JAM 1 to 7: board 1 carries
/// Ruth's 2 and Sysop's 1, board 10 Ruth's 2, Hans's 7 and Sysop's 5, and
/// skips four.
inline StandardUsers standardUsers() {
  StandardUsers standard;
  const char* const names[] = {"Ruth Imbach", "Hans M\x81ller", "Joe Sixpack", "Sysop", "",
                               "RUTH IMBACH", "Eva Early"};
  for (const char* name : names) {
    standard.users.add({name, std::string(name) == "Joe Sixpack"});
  }
  standard.lastRead.set(0, 1, 6).set(0, 10, 5).set(1, 10, 300).set(2, 10, 12);
  standard.lastRead.set(3, 1, 1).set(3, 10, 11).set(4, 10, 4).set(5, 10, 13);
  standard.lastRead.set(6, 10, 1).set(6, 11, 9);
  return standard;
}

/// SETUP.GE of the known revision naming a Hudson base path.
inline std::string setupNaming(const std::string& hudsonPath) {
  std::string setup = setupFileImage(setup_layout::kKnownRevision);
  setup.replace(setup_layout::kHudsonPathOffset, hudsonPath.size() + 1, hudsonPath + '\0');
  return setup;
}

/// Another program holding the JAM lock of a base (an fcntl write lock on
/// the first byte of its .JHR, or a lockf lock there) from a process of its
/// own, until released.
class LockHolder {
 public:
  enum class Kind { fcntl, lockf };
  explicit LockHolder(const std::string& path, Kind kind = Kind::fcntl) {
    // Not inherited by programs a test starts meanwhile, which would keep
    // the release pipe open and the lock held.
    EXPECT_EQ(::pipe2(locked_, O_CLOEXEC), 0);
    EXPECT_EQ(::pipe2(release_, O_CLOEXEC), 0);
    child_ = ::fork();
    if (child_ == 0) {
      ::close(locked_[0]);
      ::close(release_[1]);
      const int fd = ::open(path.c_str(), O_RDWR);
      struct flock range {};
      range.l_type = F_WRLCK;
      range.l_whence = SEEK_SET;
      range.l_len = 1;
      const int locked = fd < 0                ? -1
                         : kind == Kind::lockf ? ::lockf(fd, F_TLOCK, 1)
                                               : ::fcntl(fd, F_SETLK, &range);
      const char answer = locked == 0 ? 'L' : 'F';
      (void)!::write(locked_[1], &answer, 1);
      char ignored;
      (void)!::read(release_[0], &ignored, 1);  // until told, or the parent is gone
      ::_exit(0);
    }
    ::close(locked_[1]);
    ::close(release_[0]);
    char answer = 0;
    EXPECT_EQ(::read(locked_[0], &answer, 1), 1);
    EXPECT_EQ(answer, 'L');
  }
  ~LockHolder() { release(); }

  /// Ends the child, and with it its lock.
  void release() {
    if (child_ <= 0) return;
    ::close(release_[1]);
    ::close(locked_[0]);
    ::waitpid(child_, nullptr, 0);
    child_ = 0;
  }

 private:
  int locked_[2] = {-1, -1};
  int release_[2] = {-1, -1};
  pid_t child_ = 0;
};

}  // namespace tolvex::test
