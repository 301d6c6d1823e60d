/*
 * Runs a real jamnntpd for one test and predicts the lines it should serve. The constructor lays
 * out lower-case names for the bases and the configuration files in a scratch directory, then
 * starts the server on one fresh port after another until it accepts a client. The process id is
 * the shared state: -1 means there is no child to signal or wait for, and each path that reaps the
 * child or fails to spawn it goes back to that value. linesAsServed stands apart from the server
 * and works on the message text alone.
 */
#include "support/jam_news_server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <strings.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "support/nntp_client.h"

namespace tolvex::test {

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr const char* kExtensions[] = {"jhr", "jdt", "jdx", "jlr"};
constexpr std::size_t kIndexRecordSize = 8;
constexpr auto kStartTimeout = std::chrono::seconds(10);
constexpr auto kStopTimeout = std::chrono::seconds(5);
constexpr auto kRetryPause = std::chrono::milliseconds(20);
// A port another program takes between our probe and the server's bind ends
// the server at once; a few fresh ports are tried before giving up.
constexpr int kPortAttempts = 5;

// A file that cannot be opened reads as "", the same as an empty one.
std::string readWholeFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

/// The size jamnntpd gives an index record: two of its build's longs.
std::size_t servedIndexRecordSize(const std::string& program) {
  // The fifth byte of an ELF file tells its class, and 2 means 64-bit. Such a program gives 2 * 8
  // = 16 bytes a record; a 32-bit one, or a file too short or unreadable, gives 8.
  constexpr std::size_t kElfClassOffset = 4;
  constexpr char kElf64 = 2;
  const std::string head = readWholeFile(program).substr(0, kElfClassOffset + 1);
  return head.size() > kElfClassOffset && head[kElfClassOffset] == kElf64 ? 2 * kIndexRecordSize
                                                                          : kIndexRecordSize;
}

/// The base's file with that extension in any letter case; "" when none.
std::string baseFile(const std::string& basePath, const std::string& extension) {
  const fs::path base(basePath);
  const std::string stem = base.filename().string() + ".";
  std::error_code error;
  // With the error code passed in, a directory that cannot be opened gives an empty loop, and so
  // "", instead of an exception.
  for (const fs::directory_entry& entry : fs::directory_iterator(base.parent_path(), error)) {
    const std::string name = entry.path().filename().string();
    // The stem must match exactly and only the extension may differ in case: for the base AREA1,
    // "AREA1.JHR" and "AREA1.jhr" match, "area1.jhr" and "AREA1.JHRX" do not. The length test
    // comes first, so the pointer past the stem stays within the name.
    if (name.size() == stem.size() + extension.size() && name.compare(0, stem.size(), stem) == 0 &&
        ::strcasecmp(name.c_str() + stem.size(), extension.c_str()) == 0) {
      return entry.path().string();
    }
  }
  return "";
}

/// A loopback port nobody listens on just now.
int freeLoopbackPort() {
  const int probe = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (probe < 0) throw std::runtime_error("socket: " + std::string(std::strerror(errno)));
  // The port is left at zero, which makes bind choose a free one; getsockname then tells which.
  // The socket is closed before returning so that the server can bind the port itself.
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  const bool bound = ::bind(probe, reinterpret_cast<const sockaddr*>(&address), length) == 0 &&
                     ::getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length) == 0;
  ::close(probe);
  if (!bound)
    throw std::runtime_error("no free loopback port: " + std::string(std::strerror(errno)));
  return ntohs(address.sin_port);
}

// Takes control bytes and the space (32). Without the cast, a soft CR (0x8D) would be negative
// where char is signed, and would be stripped as well.
bool stripsAtLineEnd(char byte) {
  return static_cast<unsigned char>(byte) < 33;
}

}  // namespace

bool jamNewsServerPadsIndex() {
  return servedIndexRecordSize(jamNewsServerProgram()) != kIndexRecordSize;
}

std::string jamNewsServerProgram() {
  for (const char* candidate : {"/usr/sbin/jamnntpd", "/usr/bin/jamnntpd"}) {
    if (::access(candidate, X_OK) == 0) return candidate;
  }
  return "";
}

JamNewsServer::JamNewsServer(const std::vector<Group>& groups) {
  if (jamNewsServerProgram().empty()) throw std::runtime_error("jamnntpd is not installed");
  // serveBase puts its links and copies into this directory, so it must exist before the
  // configuration is written. The configuration does not hold the port and therefore serves every
  // attempt.
  scratch_.makeDirectory("bases");
  writeConfiguration(groups);
  for (int attempt = 0; attempt < kPortAttempts; ++attempt) {
    if (startOn(freeLoopbackPort())) return;
  }
  throw std::runtime_error("jamnntpd did not start:\n" + diagnostics());
}

JamNewsServer::~JamNewsServer() {
  stop();
}

void JamNewsServer::serveBase(const Group& group, const std::string& servedPath) const {
  const std::size_t recordSize = servedIndexRecordSize(jamNewsServerProgram());
  for (const std::string extension : kExtensions) {
    const std::string file = baseFile(group.basePath, extension);
    if (file.empty()) continue;  // the server then refuses the area, as it should
    const std::string served = servedPath + "." + extension;
    if (extension == "jdx" && recordSize != kIndexRecordSize && !group.indexAsWritten) {
      const std::string index = readWholeFile(file);
      std::string padded;
      // Each 8-byte record is followed by zero bytes up to the served size. An incomplete record
      // at the end is dropped: 20 bytes of index give two records, 32 bytes when served at 16
      // each.
      for (std::size_t at = 0; at + kIndexRecordSize <= index.size(); at += kIndexRecordSize) {
        padded += index.substr(at, kIndexRecordSize);
        padded.append(recordSize - kIndexRecordSize, '\0');
      }
      std::ofstream(served, std::ios::binary) << padded;
    } else {
      // A link shows the server later changes to the base, while a padded index is a snapshot
      // taken when the server was constructed.
      fs::create_symlink(file, served);
    }
  }
}

void JamNewsServer::writeConfiguration(const std::vector<Group>& groups) const {
  std::string groupLines;
  for (std::size_t i = 0; i < groups.size(); ++i) {
    // Numbered names keep the groups apart, even when two of them serve the same base: the second
    // link would otherwise find its name taken.
    const std::string servedPath = scratch_.at("bases/base" + std::to_string(i + 1));
    serveBase(groups[i], servedPath);
    groupLines += groups[i].name + " A 2:999/999 " + servedPath + "\n";
  }
  scratch_.writeFile("groups", groupLines);
  scratch_.writeFile("allow", "127.0.0.1 * -\n");
  scratch_.writeFile("users", "");
  // No translation table: the bytes go out as the base holds them.
  scratch_.writeFile("xlat",
                     "defaultread IBMPC\n"
                     "read IBMPC cp437 -keepsoftcr\n"
                     "read CP437 cp437 -keepsoftcr\n"
                     "defaultpost iso-8859-1\n"
                     "post iso-8859-1 IBMPC\n");
}

bool JamNewsServer::startOn(int port) {
  const std::string program = jamNewsServerProgram();
  const std::string portText = std::to_string(port);
  const std::vector<std::string> arguments = {program,
                                              "-port",
                                              portText,
                                              "-max",
                                              "4",
                                              "-groups",
                                              scratch_.at("groups"),
                                              "-allow",
                                              scratch_.at("allow"),
                                              "-users",
                                              scratch_.at("users"),
                                              "-xlat",
                                              scratch_.at("xlat"),
                                              "-logfile",
                                              scratch_.at("jamnntpd.log"),
                                              "-noecholog",
                                              "-noencode",
                                              "-def_showto",
                                              "off"};
  // These pointers lead into the strings of `arguments`, which must stay unchanged until the spawn
  // has returned.
  std::vector<char*> argv;
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  // This is the child's whole environment; nothing is inherited from the test, so its time zone
  // cannot shift the dates.
  std::string timeZone = "TZ=UTC0";
  char* environment[] = {timeZone.data(), nullptr};

  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  posix_spawn_file_actions_addopen(&files, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  const std::string console = scratch_.at("console.txt");
  // Appending keeps the output of earlier attempts for diagnostics. The actions run in the order
  // they are added, so standard output must be opened before standard error is made a copy of it.
  posix_spawn_file_actions_addopen(&files, STDOUT_FILENO, console.c_str(),
                                   O_WRONLY | O_CREAT | O_APPEND, 0644);
  posix_spawn_file_actions_adddup2(&files, STDOUT_FILENO, STDERR_FILENO);
  const int spawned =
      ::posix_spawn(&pid_, program.c_str(), &files, nullptr, argv.data(), environment);
  posix_spawn_file_actions_destroy(&files);
  // posix_spawn returns the error number instead of setting errno. The process id may hold
  // anything after a failure, so it is reset before stop could signal it.
  if (spawned != 0) {
    pid_ = -1;
    throw std::runtime_error("cannot start " + program + ": " + std::strerror(spawned));
  }
  // Set before the wait, which connects to this port.
  port_ = port;
  if (waitUntilGreeting()) return true;
  // Ends a server that is running but never answered in time. When the child has already ended,
  // waitUntilGreeting has cleared the process id and this does nothing.
  stop();
  return false;
}

bool JamNewsServer::waitUntilGreeting() {
  const auto deadline = Clock::now() + kStartTimeout;
  while (Clock::now() < deadline) {
    int status = 0;
    // This call reaps the child when it has ended. Its process id may then be given to another
    // process, so it must be forgotten here.
    if (::waitpid(pid_, &status, WNOHANG) == pid_) {
      pid_ = -1;  // it ended, most likely because the port was taken
      return false;
    }
    // Constructing the client is the whole test. A runtime_error counts as "not up yet" and is
    // tried again after a pause, until the deadline.
    try {
      NntpClient probe(port_, std::chrono::seconds(2));
      return true;
    } catch (const std::runtime_error&) {
      ::poll(nullptr, 0, static_cast<int>(kRetryPause.count()));
    }
  }
  return false;
}

void JamNewsServer::stop() {
  if (pid_ < 0) return;
  ::kill(pid_, SIGTERM);
  const auto deadline = Clock::now() + kStopTimeout;
  int status = 0;
  // Zero means the child still runs; its end, or an error, leaves the loop. A server that outlasts
  // the five seconds after SIGTERM is killed, and the wait after that blocks so that no zombie is
  // left.
  while (::waitpid(pid_, &status, WNOHANG) == 0) {
    if (Clock::now() >= deadline) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, &status, 0);
      break;
    }
    ::poll(nullptr, 0, static_cast<int>(kRetryPause.count()));
  }
  // Makes a second call harmless, as when the destructor follows a stop in startOn.
  pid_ = -1;
}

std::string JamNewsServer::diagnostics() const {
  return "console:\n" + scratch_.readFile("console.txt") + "log:\n" +
         scratch_.readFile("jamnntpd.log");
}

// For example, "Hi  \r\n-- \rend" gives "Hi", "-- " and "end": the spaces after "Hi" are stripped,
// the LF is dropped, the separator keeps its space, and the rest after the last CR is a line too.
std::vector<std::string> linesAsServed(const std::string& jamText) {
  // Without a NUL, find returns npos and the whole text is taken.
  const std::string text = jamText.substr(0, jamText.find('\0'));
  std::vector<std::string> lines;
  std::string line;
  bool lineBegun = false;  // by any byte, an LF too
  const auto endLine = [&] {
    // Compared before stripping, so only the exact separator is spared; "--" with two spaces after
    // it becomes "--".
    if (line != "-- ") {
      while (!line.empty() && stripsAtLineEnd(line.back())) line.pop_back();
    }
    lines.push_back(line);
    line.clear();
    lineBegun = false;
  };
  for (const char byte : text) {
    if (byte == '\r') {
      endLine();
      continue;
    }
    if (byte != '\n') line += byte;
    // An LF adds no byte but still begins a line, so "A\r\n" gives "A" and an empty line, where
    // "A\r" gives "A" alone.
    lineBegun = true;
  }
  // Bytes after the last CR are a line of their own; nothing after it is none.
  if (lineBegun) endLine();
  return lines;
}

}  // namespace tolvex::test
