// The independent reader's harness: jamnntpd started and stopped around a
// test, and the reading of what it sends.
#include "support/jam_news_server.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "move/move_world.h"
#include "support/nntp_client.h"
#include "support/temp_dir.h"

namespace tolvex::test {
namespace {

using Lines = std::vector<std::string>;

TEST(JamNewsServer, StartsOnAFreePortAnswersAndStops) {
  if (jamNewsServerProgram().empty()) GTEST_SKIP() << "jamnntpd is not installed";
  TempDir bases;
  // Declared outside the block because the last check needs the port after the server object is
  // gone.
  int port = 0;
  {
    JamNewsServer server({{"NO.FILES", bases.at("MISSING")}});
    port = server.port();
    NntpClient reader(server.port());
    EXPECT_EQ(reader.command("GROUP NO.SUCH.GROUP").substr(0, 3), "411");
    // A base without its four files is no area the server opens.
    EXPECT_THROW(reader.group("NO.FILES"), std::runtime_error);
  }
  // Leaving the block destroyed the server, so connecting to the same port must now fail, which
  // the client's constructor reports by throwing.
  EXPECT_THROW(NntpClient{port}, std::runtime_error) << "the server still listens";
}

// The padding of the index records is the harness's one workaround, and it
// is needed: Debian's 64-bit build, served a base's own 8-byte records, sees
// two of its four messages; served them padded, all four, in order.
TEST(JamNewsServer, ThePaddedIndexIsWhatTheSixtyFourBitBuildNeedsToReadABase) {
  if (jamNewsServerProgram().empty()) GTEST_SKIP() << "jamnntpd is not installed";
  if (!jamNewsServerPadsIndex()) GTEST_SKIP() << "this jamnntpd reads 8-byte index records";
  HudsonBaseBuilder builder;
  const std::vector<std::string> subjects = {"One", "Two", "Three", "Four"};
  for (const std::string& subject : subjects) {
    HudsonMessage message;
    message.subject = subject;
    message.text = "Text of " + subject + ".\r";
    builder.add(message);
  }
  MoveWorld world;
  world.writeHudson(builder);
  ASSERT_EQ(world.run({"1", "C:\\JAM\\FOUR"}).exitCode, 0);
  JamNewsServer server(
      {{"PADDED", world.at("JAM/FOUR")}, {"AS.WRITTEN", world.at("JAM/FOUR"), true}});
  NntpClient reader(server.port());
  EXPECT_EQ(reader.group("AS.WRITTEN").count, 2);
  EXPECT_EQ(reader.group("PADDED").count, 4);
  const std::vector<OverviewLine> overview = reader.overview(1, 4);
  ASSERT_EQ(overview.size(), subjects.size());
  for (std::size_t i = 0; i < subjects.size(); ++i) EXPECT_EQ(overview[i].subject, subjects[i]);
}

TEST(NntpClient, UnflowsWhatAFlowedBodyWraps) {
  struct Case {
    Lines sent;
    Lines meant;
  };
  // A trailing blank joins a line to the next one, and a single leading blank is removed, so two
  // leave one. The line "-- " is exempt from joining, and a last line with no successor keeps its
  // trailing blank.
  const Case cases[] = {
      {{"one line"}, {"one line"}},
      {{"a soft ", "break"}, {"a soft break"}},
      {{"three ", "parts ", "joined", "next"}, {"three parts joined", "next"}},
      {{" From here", "  indented"}, {"From here", " indented"}},
      {{"-- ", "signature"}, {"-- ", "signature"}},
      {{"", "after empty "}, {"", "after empty "}},
  };
  for (const Case& c : cases) EXPECT_EQ(unflowedLines(c.sent), c.meant) << c.sent.front();
}

TEST(JamNewsServer, ShowsATextAsItsReaderGetsIt) {
  struct Case {
    std::string text;
    Lines shown;
  };
  // CR ends a line and LF is dropped, yet an LF after the last CR still yields an empty line.
  // Trailing blanks and control bytes go, except that exactly "-- " keeps its blank. NUL ends the
  // text; that case passes the length 9 because the bare literal would stop there.
  const Case cases[] = {
      {"", {}},
      {"one\r", {"one"}},
      {"no end", {"no end"}},
      {"a\r\rb\r", {"a", "", "b"}},
      {"line\r\n", {"line", ""}},
      {"trail  \t\x01\r-- \r--  \r", {"trail", "-- ", "--"}},
      {"lf\n inside\r", {"lf inside"}},
      {"soft\x8d"
       "cr \x82\xe9\r",
       {"soft\x8d"
        "cr \x82\xe9"}},
      {std::string("cut\0rest\r", 9), {"cut"}},
  };
  for (const Case& c : cases) EXPECT_EQ(linesAsServed(c.text), c.shown) << c.text;
}

}  // namespace
}  // namespace tolvex::test
