// The 2 GiB limit of a JAM base's files: offsets into them are signed 32-bit
// numbers, so a base whose text file is past the limit, or would grow past
// it, is refused and left as it was.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "move/move_world.h"

namespace tolvex::test {
namespace {

TEST(MoveLimits, ABaseAtTheTwoGibLimitIsRefusedAndLeftAsItWas) {
  struct Case {
    const char* what;
    std::int64_t textLength;
    const char* told;
  };
  const Case cases[] = {
      {"a text file larger than 2 GiB", jam_layout::kLargestOffset + 1,
       "C:\\JAM\\NETMAIL.JDT is larger than 2 GiB"},
      {"a text file that the messages would take past 2 GiB", jam_layout::kLargestOffset - 16,
       "C:\\JAM\\NETMAIL would grow past 2 GiB"},
  };
  for (const Case& c : cases) {
    MoveWorld world;
    world.writeHudson(standardHudsonBase());
    ASSERT_EQ(world.run({"1", "C:\\JAM\\NETMAIL"}).exitCode, 0) << c.what;
    ASSERT_TRUE(world.disk().unlink(world.at("WORK/TOLVMOVE.LOG")) == 0);
    // A sparse file: the length is there, the disk holds next to nothing.
    ASSERT_EQ(::truncate(world.at("JAM/NETMAIL.JDT").c_str(), c.textLength), 0) << c.what;
    const std::string header = world.readFile("JAM/NETMAIL.JHR");
    const std::string index = world.readFile("JAM/NETMAIL.JDX");

    const MoveResult result = world.run({"10", "C:\\JAM\\NETMAIL"});
    EXPECT_EQ(result.exitCode, move_exit::kJamBaseFailed) << c.what << ": " << result.err;
    EXPECT_TRUE(contains(result.err, c.told)) << c.what << ": " << result.err;
    EXPECT_EQ(world.readFile("JAM/NETMAIL.JHR"), header) << c.what;
    EXPECT_EQ(world.readFile("JAM/NETMAIL.JDX"), index) << c.what;
    EXPECT_EQ(std::filesystem::file_size(world.at("JAM/NETMAIL.JDT")),
              static_cast<std::uintmax_t>(c.textLength))
        << c.what;
  }
}

}  // namespace
}  // namespace tolvex::test
