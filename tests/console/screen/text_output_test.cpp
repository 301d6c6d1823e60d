/*
 * Sends code page 437 text through a HostStream into a pipe and compares the bytes that come out
 * with the host encoding asked for.
 */
#include "console/screen/text_output.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

namespace tolvex {
namespace {

// What a HostStream writes into a pipe.
std::string throughPipe(const HostEncoding& encoding, const std::string& dosText) {
  int fds[2];
  if (pipe(fds) != 0) return "<no pipe>";
  HostStream stream(fds[1], encoding);
  stream.write(dosText);
  EXPECT_FALSE(stream.isTerminal());
  // The write end has to be closed before the loop below, since read reports the end with 0 only
  // when no writer is left.
  close(fds[1]);
  std::string bytes;
  char buffer[256];
  ssize_t count = 0;
  while ((count = read(fds[0], buffer, sizeof buffer)) > 0) bytes.append(buffer, count);
  close(fds[0]);
  return bytes;
}

TEST(HostStreamTest, ConvertsCodePage437ToTheHostEncoding) {
  EXPECT_EQ(throughPipe(HostEncoding(true), "\r\n1.11 \xE1 voil\x85"),
            "\r\n1.11 \xC3\x9F voil\xC3\xA0");
  EXPECT_EQ(throughPipe(HostEncoding(false), "1.11 \xE1"), "1.11 \xE1");
}

}  // namespace
}  // namespace tolvex
