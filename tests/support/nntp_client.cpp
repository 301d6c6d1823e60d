/*
 * Speaks NNTP over one blocking loopback socket. A command is sent, its status line read, and only
 * a status that promises a block is followed by reading lines up to the lone dot. Bytes that
 * arrive beyond the line asked for wait in a buffer for the next read, so each answer must be read
 * to its end before the next command, or its rest would pass for the next status. A group has to
 * be selected before its overviews or articles are asked for. Unflowing a body is a separate step
 * that works on the lines already received.
 */
#include "support/nntp_client.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <strings.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace tolvex::test {

namespace {

constexpr std::string_view kLineEnd = "\r\n";

bool sameName(std::string_view a, std::string_view b) {
  // The sizes are compared first, as a string_view need not end in a NUL byte and the comparison
  // must stay within both.
  return a.size() == b.size() && ::strncasecmp(a.data(), b.data(), a.size()) == 0;
}

// Gives one field more than there are tabs, with empty ones kept: "a\t\tb" becomes "a", "" and
// "b". Positions therefore stay fixed when an article lacks a value.
std::vector<std::string> splitAtTabs(const std::string& line) {
  std::vector<std::string> fields;
  std::size_t start = 0;
  for (std::size_t tab; (tab = line.find('\t', start)) != std::string::npos; start = tab + 1) {
    fields.push_back(line.substr(start, tab - start));
  }
  fields.push_back(line.substr(start));
  return fields;
}

// Compares the beginning only; a line shorter than the status does not match.
bool hasStatus(const std::string& line, std::string_view status) {
  return line.compare(0, status.size(), status) == 0;
}

}  // namespace

// A header with an empty value and a missing one both give ""; hasHeader tells them apart.
std::string NewsArticle::header(std::string_view name) const {
  for (const auto& [headerName, value] : headers) {
    if (sameName(headerName, name)) return value;
  }
  return "";
}

bool NewsArticle::hasHeader(std::string_view name) const {
  for (const auto& entry : headers) {
    if (sameName(entry.first, name)) return true;
  }
  return false;
}

NntpClient::NntpClient(int port, std::chrono::milliseconds timeout) : timeout_(timeout) {
  socket_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (socket_ < 0) throw std::runtime_error("socket: " + std::string(std::strerror(errno)));
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(socket_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    // The reason is saved before the close, which may change errno. The socket is closed by hand,
    // as no destructor runs for a constructor that throws.
    const std::string why = std::strerror(errno);
    ::close(socket_);
    throw std::runtime_error("cannot connect to 127.0.0.1:" + std::to_string(port) + ": " + why);
  }
  const std::string greeting = readLine();
  // 200 and 201 are the two greetings of a ready server, with and without posting allowed; reading
  // needs no more than either.
  if (!hasStatus(greeting, "200") && !hasStatus(greeting, "201")) {
    ::close(socket_);
    throw std::runtime_error("the news server greets with: " + greeting);
  }
}

NntpClient::~NntpClient() {
  // A polite end; the server's answer does not matter any more.
  const std::string quit = "QUIT\r\n";
  // MSG_NOSIGNAL matters here and in command(): writing to a server that is gone would otherwise
  // raise SIGPIPE and end the test process.
  [[maybe_unused]] const ssize_t sent = ::send(socket_, quit.data(), quit.size(), MSG_NOSIGNAL);
  ::close(socket_);
}

std::string NntpClient::command(const std::string& line) {
  const std::string wire = line + std::string(kLineEnd);
  // send may take only part of the line, so the loop goes on from the first byte not yet sent; a
  // call interrupted by a signal is repeated.
  for (std::size_t sent = 0; sent < wire.size();) {
    const ssize_t now = ::send(socket_, wire.data() + sent, wire.size() - sent, MSG_NOSIGNAL);
    if (now < 0 && errno == EINTR) continue;
    if (now <= 0) {
      throw std::runtime_error("cannot send \"" + line + "\": " + std::strerror(errno));
    }
    sent += static_cast<std::size_t>(now);
  }
  return readLine();
}

std::string NntpClient::readLine() {
  // One deadline covers the whole line: bytes that trickle in do not extend it.
  const auto deadline = std::chrono::steady_clock::now() + timeout_;
  for (;;) {
    // The buffer is searched before the socket is touched, since one read can bring many lines.
    // Searching it whole each time also finds a CR and LF that came in separate reads.
    const std::size_t end = received_.find(kLineEnd);
    if (end != std::string::npos) {
      std::string line = received_.substr(0, end);
      received_.erase(0, end + kLineEnd.size());
      return line;
    }
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    // The time left is cut to whole milliseconds, so less than one counts as none and poll is not
    // called with 0.
    if (left.count() <= 0) throw std::runtime_error("the news server did not answer in time");
    acknowledgeAtOnce();
    pollfd wait{socket_, POLLIN, 0};
    const int ready = ::poll(&wait, 1, static_cast<int>(left.count()));
    if (ready < 0 && errno == EINTR) continue;
    // A timeout goes back to the top, where the deadline check throws.
    if (ready <= 0) continue;
    char buffer[16384];
    const ssize_t got = ::recv(socket_, buffer, sizeof buffer, 0);
    if (got < 0 && errno == EINTR) continue;
    // Zero means that the server closed its side. An unfinished line still in the buffer is not
    // returned.
    if (got <= 0) throw std::runtime_error("the news server closed the connection");
    received_.append(buffer, static_cast<std::size_t>(got));
  }
}

void NntpClient::acknowledgeAtOnce() {
  // The server writes an article line by line; were its segments acknowledged
  // late, as TCP does by default, each answer would wait for that delay.
  // The choice holds only until the next read, so it is made before each.
  const int on = 1;
  ::setsockopt(socket_, IPPROTO_TCP, TCP_QUICKACK, &on, sizeof on);
}

std::vector<std::string> NntpClient::readBlock() {
  std::vector<std::string> lines;
  // The closing dot is consumed but not returned, so the next read starts at the next reply.
  for (std::string line = readLine(); line != "."; line = readLine()) {
    // jamnntpd stuffs only a line that is a lone dot, so only that is undone:
    // its other lines that begin with a dot come as they are.
    lines.push_back(line == ".." ? "." : line);
  }
  return lines;
}

GroupSummary NntpClient::group(const std::string& name) {
  const std::string status = command("GROUP " + name);
  GroupSummary summary;
  char* next = nullptr;
  // The space in the status matters: it guarantees the four characters that are skipped below
  // before the numbers.
  if (!hasStatus(status, "211 ")) throw std::runtime_error("GROUP " + name + ": " + status);
  // Each strtol leaves next behind the number it read: "211 3 1 5 name" gives count 3, first 1 and
  // last 5.
  summary.count = std::strtol(status.c_str() + 4, &next, 10);
  summary.first = std::strtol(next, &next, 10);
  summary.last = std::strtol(next, &next, 10);
  return summary;
}

std::vector<OverviewLine> NntpClient::overview(long first, long last) {
  const std::string range = std::to_string(first) + "-" + std::to_string(last);
  const std::string status = command("XOVER " + range);
  // This status has no block after it; a readBlock here would wait until the timeout.
  if (hasStatus(status, "420")) return {};
  if (!hasStatus(status, "224")) throw std::runtime_error("XOVER " + range + ": " + status);
  std::vector<OverviewLine> overview;
  for (const std::string& line : readBlock()) {
    const std::vector<std::string> fields = splitAtTabs(line);
    // Six fields are used, the number up to the references; further ones in the line are ignored.
    if (fields.size() < 6) throw std::runtime_error("XOVER sends a short line: " + line);
    overview.push_back({std::strtol(fields[0].c_str(), nullptr, 10), fields[1], fields[2],
                        fields[3], fields[4], fields[5]});
  }
  return overview;
}

NewsArticle NntpClient::article(long number) {
  const std::string status = command("ARTICLE " + std::to_string(number));
  if (!hasStatus(status, "220")) {
    throw std::runtime_error("ARTICLE " + std::to_string(number) + ": " + status);
  }
  NewsArticle article;
  bool inBody = false;
  for (std::string& line : readBlock()) {
    // Tested first, so that only the first empty line divides headers from body; later ones are
    // body lines.
    if (inBody) {
      article.body.push_back(std::move(line));
    } else if (line.empty()) {
      inBody = true;
    } else if (!article.headers.empty() && (line[0] == ' ' || line[0] == '\t')) {
      // The line is joined with its leading blank, which keeps the words apart. A blank at the
      // start of the very first line is not taken as folding, for there is no header to add to.
      article.headers.back().second += line;  // a folded header goes on
    } else {
      const std::size_t colon = line.find(':');
      if (colon == std::string::npos) throw std::runtime_error("a header without a colon: " + line);
      // Spaces after the colon are skipped: "Subject:  Hi" gives "Hi". When nothing but spaces
      // follows, the result is npos and the value "".
      const std::size_t value = line.find_first_not_of(' ', colon + 1);
      article.headers.emplace_back(line.substr(0, colon),
                                   value == std::string::npos ? "" : line.substr(value));
    }
  }
  return article;
}

std::vector<std::string> unflowedLines(const std::vector<std::string>& lines) {
  std::vector<std::string> result;
  bool runsOn = false;
  for (const std::string& sent : lines) {
    // The stuffing space goes first, so that a stuffed " -- " is also known as the signature
    // separator.
    std::string line = !sent.empty() && sent[0] == ' ' ? sent.substr(1) : sent;
    // Judged on this line alone, not on the joined result: "one ", "two " and "three" become "one
    // two three".
    const bool flowed = !line.empty() && line.back() == ' ' && line != "-- ";
    if (runsOn) {
      // There is always a last element here, as runsOn is set only after a line has been stored.
      result.back() += line;
    } else {
      result.push_back(line);
    }
    runsOn = flowed;
  }
  return result;
}

}  // namespace tolvex::test
