// A small news reader for the tests: the NNTP commands a reader uses to read
// a group (GROUP, XOVER, ARTICLE) over a loopback connection.
//
// Lines are kept as the server's bytes, with no character set decoding, so a
// test compares them with code page 437 bytes as they are. Every read waits
// for the server with a timeout, and a reply the client does not expect ends
// the test with the server's own status line (std::runtime_error).
#pragma once

#include <chrono>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tolvex::test {

/// The answer to GROUP: the number of articles and the first and last number.
struct GroupSummary {
  long count = 0;
  long first = 0;
  long last = 0;
};

/// One line of XOVER: the fields of one article's overview.
struct OverviewLine {
  long number = 0;
  std::string subject;
  std::string from;
  std::string date;
  std::string messageId;
  std::string references;
};

/// An article as ARTICLE sends it: the header lines and the body lines.
struct NewsArticle {
  std::vector<std::pair<std::string, std::string>> headers;
  std::vector<std::string> body;

  /// The value of the first header of that name (case-blind), "" when none.
  std::string header(std::string_view name) const;
  /// Whether the article has a header of that name (case-blind).
  bool hasHeader(std::string_view name) const;
};

class NntpClient {
 public:
  /// Connects to the port on 127.0.0.1 and reads the server's greeting.
  explicit NntpClient(int port, std::chrono::milliseconds timeout = std::chrono::seconds(10));
  ~NntpClient();
  NntpClient(const NntpClient&) = delete;
  NntpClient& operator=(const NntpClient&) = delete;

  /// Selects a group.
  GroupSummary group(const std::string& name);
  /// The overview of the articles first to last of the selected group
  /// (none when the server has none in that range).
  std::vector<OverviewLine> overview(long first, long last);
  /// An article of the selected group by its number.
  NewsArticle article(long number);
  /// Sends one command line; the status line of the reply.
  std::string command(const std::string& line);

 private:
  std::string readLine();
  void acknowledgeAtOnce();
  std::vector<std::string> readBlock();

  int socket_ = -1;
  std::chrono::milliseconds timeout_;
  std::string received_;
};

/// The lines of a format=flowed body as their writer meant them: one space
/// that stuffs a line is taken away, and a line that then ends in a space
/// runs on into the next, the space kept (no DelSp); the signature separator
/// "-- " ends a line as it stands.
std::vector<std::string> unflowedLines(const std::vector<std::string>& lines);

}  // namespace tolvex::test
