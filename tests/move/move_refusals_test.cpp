// What tolvex-move refuses, and the lines it finds done elsewhere, as one
// table: each row makes a world, runs the move, and looks at its exit
// code, what it says, and what it left; a refusal leaves every JAM file as
// it was.
#include <gtest/gtest.h>

#include <functional>

#include "move/move_world.h"

namespace tolvex::test {
namespace {

const std::vector<std::string> kBatch = {"ZELCONV 1 C:\\JAM\\NETMAIL",
                                         "ZELCONV 10 C:\\JAM\\FIDOSYS"};

struct Row {
  const char* what;
  /// The world besides the standard Hudson base.
  std::function<void(MoveWorld&)> setUp;
  int exitCode;
  /// Said on standard error (or output) by the run.
  std::string said;
  /// The JAM files stay byte for byte as set up.
  bool untouched = true;
  /// Runs on the real file system (links), not in memory.
  bool onDisk = false;
  /// More to look at afterwards.
  std::function<void(MoveWorld&, const MoveResult&)> check = {};
  /// The arguments of the run after --hudson; the batch when empty.
  std::vector<std::string> arguments = {};
};

void batchOf(MoveWorld& world, const std::string& line) {
  world.writeBatch({kBatch[0], line});
}

TEST(MoveRefusals, WhatTheMoveRefusesAndWhatItFindsDoneElsewhere) {
  const Row rows[] = {
      {"a Ctrl-Z inside a batch line",
       [](MoveWorld& world) { batchOf(world, "ZELCONV 10 C:\\JA\x1AM\\FIDOSYS"); },
       move_exit::kBatchUnreadable,
       "line 5 cannot be carried out, it holds an end-of-file byte (Ctrl-Z) before the end of "
       "the file"},
      {"a Ctrl-Z at the start of a line before more text",
       [](MoveWorld& world) { batchOf(world, "\x1AZELCONV 10 C:\\JAM\\FIDOSYS"); },
       move_exit::kBatchUnreadable, "line 5 cannot be carried out, it holds an end-of-file byte"},
      {"a NUL inside a batch line",
       [](MoveWorld& world) { batchOf(world, std::string("ZELCONV 10 C:\\JA\0M\\FIDOSYS", 27)); },
       move_exit::kBatchUnreadable, "line 5 cannot be carried out, it holds a NUL byte"},
  };
  for (const Row& row : rows) {
    MoveWorld world(!row.onDisk);
    world.writeHudson(standardHudsonBase());
    row.setUp(world);
    const std::map<std::string, std::string> before = world.filesIn("JAM");
    const MoveResult result = world.run(row.arguments);
    EXPECT_EQ(result.exitCode, row.exitCode) << row.what << ": " << result.err;
    EXPECT_TRUE(contains(result.err + result.out, row.said))
        << row.what << ": " << result.err << result.out;
    if (row.untouched) {
      EXPECT_EQ(world.filesIn("JAM"), before) << row.what;
    }
    if (row.check) row.check(world, result);
  }
}

}  // namespace
}  // namespace tolvex::test
