#include "formats/batch/converter_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tolvex {
namespace {

// What tolvex writes for an area, tolvex-move reads back as the same board
// and JAM base path.
TEST(ConverterLineTest, ALineWrittenIsReadBackAsItsBoardAndPath) {
  struct Case {
    std::uint16_t board;
    const char* path;
    const char* line;
  };
  const Case cases[] = {
      {1, "C:\\JAM\\NETMAIL", "ZELCONV 1 C:\\JAM\\NETMAIL"},
      {200, "D:\\MSGS\\JAM.OLD\\FIDO", "ZELCONV 200 D:\\MSGS\\JAM.OLD\\FIDO"},
  };
  for (const Case& c : cases) {
    const ShortString line = converterLine(c.board, c.path);
    EXPECT_EQ(line.str(), c.line);

    std::vector<MoveLine> read;
    BatchLineError error;
    ASSERT_TRUE(readBatchLines(line.view(), read, error)) << error.reason;
    ASSERT_EQ(read.size(), 1u);
    EXPECT_EQ(read[0].board, c.board);
    EXPECT_EQ(read[0].jamPath.str(), c.path);
    EXPECT_EQ(read[0].lineNumber, 1u);
  }
}

// End-of-file bytes that end the file, one as DOS editors leave it or more
// as older ones pad the last record, end it quietly.
TEST(ConverterLineTest, ABatchFileIsReadUpToTheEndOfFileBytesThatEndIt) {
  const std::string batch =
      "@ECHO OFF\r\nREM a comment\r\n\r\nzelconv 10 c:\\jam\\fidosys\r\n"
      "ZELCONV 11 C:\\JAM\\OTHER\n\x1A\x1A\x1A";
  std::vector<MoveLine> lines;
  BatchLineError error;
  ASSERT_TRUE(readBatchLines(batch, lines, error)) << error.reason;
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].lineNumber, 4u);
  EXPECT_EQ(lines[0].jamPath.str(), "C:\\JAM\\FIDOSYS");
  EXPECT_EQ(lines[1].lineNumber, 5u);
  EXPECT_EQ(lines[1].board, 11u);
}

}  // namespace
}  // namespace tolvex
