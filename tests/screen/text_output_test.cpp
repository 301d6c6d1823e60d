/*
 * Checks the bytes that a HostStream puts on a descriptor for code page 437 text, with UTF-8 on
 * and off. Each table row gets a pipe of its own and is compared whole, so one extra or missing
 * byte fails it.
 */
#include "screen/text_output.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

namespace tolvex {
namespace {

// What a HostStream writes into a pipe, as its own text or as glyphs.
std::string throughPipe(const HostEncoding& encoding, const std::string& dosText, bool glyphs) {
  int fds[2];
  if (pipe(fds) != 0) return "<no pipe>";
  HostStream stream(fds[1], encoding);
  if (glyphs) {
    stream.writeGlyphs(dosText);
  } else {
    stream.write(dosText);
  }
  EXPECT_FALSE(stream.isTerminal());
  // read() reports the end only when no writer is left, so without this close the loop would wait
  // forever. Nothing drains the pipe during the write, so a case's text has to fit into the pipe's
  // buffer.
  close(fds[1]);
  std::string bytes;
  char buffer[256];
  ssize_t count = 0;
  while ((count = read(fds[0], buffer, sizeof buffer)) > 0) bytes.append(buffer, count);
  close(fds[0]);
  return bytes;
}

TEST(HostStreamTest, WritesCodePage437AsTheLocaleShowsIt) {
  struct Case {
    const char* what;
    bool utf8;
    bool glyphs;
    std::string dosText;
    std::string host;
  };
  const Case cases[] = {
      {"own text in UTF-8", true, false, "\r\n1.11 \xE1 voil\x85",
       "\r\n1.11 \xC3\x9F voil\xC3\xA0"},
      {"own text in the C locale: ASCII stand-ins", false, false, "\r\n1.11 \xE1", "\r\n1.11 B"},
      {"glyphs in UTF-8: no control byte", true, true, "C:\\\x1B[2J\x07\r\n\xE1",
       "C:\\\xE2\x86\x90[2J\xE2\x80\xA2\xE2\x99\xAA\xE2\x97\x99\xC3\x9F"},
      {"glyphs in the C locale: their stand-ins", false, true, "C:\\\x1B[2J\x07\r\n\xE1",
       "C:\\<[2J*d#B"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(throughPipe(HostEncoding(c.utf8), c.dosText, c.glyphs), c.host);
  }
}

}  // namespace
}  // namespace tolvex
