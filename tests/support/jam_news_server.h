// jamnntpd, the JAM news server Debian packages, serving JAM bases to one
// test on a free loopback port: an independent reader of the bases the move
// writes.
//
// The server appends lower-case extensions (.jhr, .jdt, .jdx, .jlr) to the
// base path of each group and opens an area only when all four files exist,
// so each base is served from a scratch directory through lower-case names
// that link to its files, whatever their letter case. The build Debian ships
// for 64-bit hosts sizes an index record by the host's long, 16 bytes where
// the format has 8, and so misreads every JAM base, whoever wrote it; for it
// the scratch directory holds a copy of each .JDX with every record padded
// to that size (the padding is all that differs: the records' own 8 bytes,
// the headers, texts and last-read files are the base's own). A group can be
// served without the padding, to show that the build needs it.
//
// Every group is served as an echomail group (jamnntpd shows the messages of
// a netmail group only to their own sender and receiver), texts go out as
// their code page 437 bytes with no translation, soft CRs (0x8D) kept, and
// headers unencoded; dates are shown in UTC, so as the base holds them.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace tolvex::test {

/// The host path of jamnntpd, or "" when it is not installed.
std::string jamNewsServerProgram();

/// Whether the installed jamnntpd sizes an index record otherwise than the
/// format does, so that its groups are served with padded index records.
bool jamNewsServerPadsIndex();

class JamNewsServer {
 public:
  /// A group to serve: its name, and the host path of its base without an
  /// extension (the four files may have upper- or lower-case extensions).
  struct Group {
    std::string name;
    std::string basePath;
    /// Serve the base's own .JDX even to a build that sizes index records
    /// otherwise.
    bool indexAsWritten = false;
  };

  /// Starts the server on a free loopback port and waits until it greets a
  /// connection. Throws std::runtime_error, with the server's log, when it
  /// does not come up within a few seconds.
  explicit JamNewsServer(const std::vector<Group>& groups);
  /// Stops the server (and waits until it has ended).
  ~JamNewsServer();
  JamNewsServer(const JamNewsServer&) = delete;
  JamNewsServer& operator=(const JamNewsServer&) = delete;

  int port() const { return port_; }

 private:
  void serveBase(const Group& group, const std::string& servedPath) const;
  void writeConfiguration(const std::vector<Group>& groups) const;
  bool startOn(int port);
  bool waitUntilGreeting();
  void stop();
  std::string diagnostics() const;

  TempDir scratch_;
  pid_t pid_ = -1;
  int port_ = 0;
};

/// The lines a reader of jamnntpd gets for a JAM message text, once the
/// format=flowed body is unflowed (unflowedLines): LF bytes dropped, a line
/// for each CR, trailing spaces and control bytes of a line stripped (not
/// those of a signature separator "-- "), the text read up to a NUL byte.
std::vector<std::string> linesAsServed(const std::string& jamText);

}  // namespace tolvex::test
