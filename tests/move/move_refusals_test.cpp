// What tolvex-move refuses, and the lines it finds done elsewhere, as one
// table: each row makes a world, runs the move, and looks at its exit
// code, what it says, and what it left; a refusal leaves every JAM file as
// it was.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <functional>
#include <memory>

#include "move/move_world.h"
#include "support/faulty_file_system.h"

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
  /// The host the run meets, made from the world's disk; the disk itself
  /// when empty.
  std::function<std::unique_ptr<HostFileSystem>(MoveWorld&)> host = {};
};

void batchOf(MoveWorld& world, const std::string& line) {
  world.writeBatch({kBatch[0], line});
}

/// The batch moved, and its record gone: the bases hold the lines'
/// messages, and no record here tells so.
void movedByAnotherRecord(MoveWorld& world) {
  world.writeBatch(kBatch);
  ASSERT_EQ(world.run().exitCode, 0);
  ASSERT_EQ(world.disk().unlink(world.at("WORK/TOLVMOVE.LOG")), 0);
}

/// FIDOSYS as a base of board 10's messages whose index record of its
/// second message is changed, for a line that moves board 11 there next.
void fidosysWithChangedIndex(MoveWorld& world, const std::function<void(std::string&)>& change) {
  movedByAnotherRecord(world);
  std::string index = world.readFile("JAM/FIDOSYS.JDX");
  change(index);
  world.writeFile("JAM/FIDOSYS.JDX", index);
  world.writeBatch({"ZELCONV 11 C:\\JAM\\FIDOSYS"});
}

/// An empty FIDOSYS whose first message would be numbered `baseMsgNum`.
void emptyFidosysNumberedFrom(MoveWorld& world, std::uint32_t baseMsgNum) {
  JamFixedHeader fixed;
  fixed.baseMsgNum = baseMsgNum;
  world.writeFile("JAM/FIDOSYS.JHR", encodeFixedHeader(fixed));
  for (const char* extension : {".JDT", ".JDX", ".JLR"}) {
    world.writeFile(std::string("JAM/FIDOSYS") + extension, "");
  }
  world.writeBatch({kBatch[1]});
}

/// An empty base at C:\JAM\<name>.
void emptyBase(MoveWorld& world, const std::string& name) {
  world.writeFile("JAM/" + name + ".JHR", encodeFixedHeader(JamFixedHeader{}));
  for (const char* extension : {".JDT", ".JDX", ".JLR"}) {
    world.writeFile("JAM/" + name + extension, "");
  }
}

/// Makes a file of the world a second name of another.
void secondName(MoveWorld& world, const std::string& file, const std::string& of) {
  ::unlink(world.at(file).c_str());
  ASSERT_EQ(::link(world.at(of).c_str(), world.at(file).c_str()), 0) << file;
}

void expectNoRecord(MoveWorld& world, const MoveResult&) {
  EXPECT_FALSE(world.exists("WORK/TOLVMOVE.LOG"));
}

std::vector<std::uint32_t> numbersIn(MoveWorld& world, const std::string& base) {
  std::vector<std::uint32_t> numbers;
  const std::optional<JamBaseImage> image = world.jam(base);
  EXPECT_TRUE(image) << base;
  if (!image) return numbers;
  for (const JamMessage& message : image->messages) {
    numbers.push_back(message.header.messageNumber);
  }
  return numbers;
}

/// Another run creating NETMAIL's header file at the same time, just
/// before this run does.
class CreatedMeanwhile : public FaultyFileSystem {
 public:
  using FaultyFileSystem::FaultyFileSystem;
  int open(const std::string& path, int flags, mode_t mode) override {
    if (path.ends_with("NETMAIL.JHR") && (flags & O_EXCL) != 0) {
      const int other = FaultyFileSystem::open(path, O_WRONLY | O_CREAT | O_EXCL, 0666);
      if (other >= 0) FaultyFileSystem::close(other);
    }
    return FaultyFileSystem::open(path, flags, mode);
  }
};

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

      // The same board never goes into the same base twice.
      {"the same base through a second drive letter in one batch",
       [](MoveWorld& world) {
         world.environment.push_back("TOLVEX_DRIVE_D=" + world.rootPath());
         world.writeBatch({kBatch[1], "ZELCONV 10 D:\\JAM\\FIDOSYS"});
       },
       move_exit::kDone, "Board 10 -> D:\\JAM\\FIDOSYS: done before (7 messages), skipped", false,
       false,
       [](MoveWorld& world, const MoveResult&) {
         EXPECT_EQ(numbersIn(world, "C:\\JAM\\FIDOSYS").size(), 7u);
       }},
      {"a line given by hand through a second drive letter after the batch",
       [](MoveWorld& world) {
         world.environment.push_back("TOLVEX_DRIVE_D=" + world.rootPath());
         world.writeBatch(kBatch);
         ASSERT_EQ(world.run().exitCode, 0);
       },
       move_exit::kDone,
       "done before (7 messages), skipped",
       true,
       false,
       {},
       {"10", "D:\\JAM\\FIDOSYS"}},
      {"a copy of the batch in another directory",
       [](MoveWorld& world) {
         world.writeBatch(kBatch);
         ASSERT_EQ(world.run().exitCode, 0);
         world.makeDirectory("WORK2");
         world.writeFile("WORK2/RIDARUZU.BAT", world.readFile("WORK/RIDARUZU.BAT"));
       },
       move_exit::kDone,
       "Board 10 -> C:\\JAM\\FIDOSYS: done before (7 messages), skipped",
       true,
       false,
       [](MoveWorld& world, const MoveResult& result) {
         EXPECT_TRUE(contains(result.out, "Summary: 2 lines, 0 messages moved")) << result.out;
         EXPECT_TRUE(contains(result.err, "the base holds all of its messages already"))
             << result.err;
         EXPECT_TRUE(world.exists("WORK2/TOLVMOVE.LOG"));
       },
       {"../WORK2/RIDARUZU.BAT"}},
      {"a base that holds some of the line's messages already",
       [](MoveWorld& world) {
         movedByAnotherRecord(world);
         HudsonBaseBuilder more = standardHudsonBase();
         HudsonMessage late;
         late.board = 10;
         late.text = "Written after the first move.\r";
         more.add(late);
         world.writeHudson(more);
       },
       move_exit::kJamBaseFailed, "C:\\JAM\\FIDOSYS holds 7 of the 8 messages of board 10 already"},
      {"two runs creating one new base at once",
       [](MoveWorld& world) { world.writeBatch(kBatch); },
       move_exit::kJamBaseFailed,
       "C:\\JAM\\NETMAIL.JHR was created by another run or program at the same time",
       false,
       false,
       [](MoveWorld& world, const MoveResult&) {
         EXPECT_EQ(world.filesIn("JAM"), (std::map<std::string, std::string>{{"NETMAIL.JHR", ""}}));
       },
       {},
       [](MoveWorld& world) { return std::make_unique<CreatedMeanwhile>(world.disk()); }},

      // A damaged existing base is refused, untouched.
      {"a header file cut back below its index",
       [](MoveWorld& world) {
         movedByAnotherRecord(world);
         world.writeFile("JAM/FIDOSYS.JHR",
                         world.readFile("JAM/FIDOSYS.JHR").substr(0, jam_layout::kFixedHeaderSize));
         world.writeBatch({"ZELCONV 11 C:\\JAM\\FIDOSYS"});
       },
       move_exit::kJamBaseFailed,
       "C:\\JAM\\FIDOSYS is damaged: the index record of message 1 (offset 1024) lies outside "
       "C:\\JAM\\FIDOSYS.JHR (1024 bytes); it is left as it is"},
      {"an index record pointing past the header file's end",
       [](MoveWorld& world) {
         fidosysWithChangedIndex(world, [](std::string& index) { putLong(index, 12, 999999); });
       },
       move_exit::kJamBaseFailed, "the index record of message 2 (offset 999999) lies outside"},
      {"an index record pointing into a header",
       [](MoveWorld& world) {
         fidosysWithChangedIndex(world, [](std::string& index) { putLong(index, 12, 1024 + 4); });
       },
       move_exit::kJamBaseFailed,
       "the index record of message 2 (offset 1028) holds no message header"},

      // A Hudson string longer than its field is damage.
      {"a sender's name whose length byte exceeds its field",
       [](MoveWorld& world) {
         HudsonBaseBuilder hudson = standardHudsonBase();
         HudsonMessage overlong;
         overlong.board = 10;
         overlong.damage = HeaderDamage::senderOverlong;
         hudson.add(overlong);
         world.writeHudson(hudson);
         world.writeBatch(kBatch);
       },
       move_exit::kDamageLeftOut,
       "board 10, Hudson message 14 left out: its sender's name claims more bytes than its "
       "field holds",
       false, false,
       [](MoveWorld& world, const MoveResult&) {
         EXPECT_EQ(numbersIn(world, "C:\\JAM\\FIDOSYS").size(), 7u);
       }},

      // Links between the files of the bases.
      {"a last-read file that is a second name of a Hudson file",
       [](MoveWorld& world) {
         world.writeBatch(kBatch);
         emptyBase(world, "NETMAIL");
         secondName(world, "JAM/NETMAIL.JLR", "HMB/MSGHDR.BBS");
       },
       move_exit::kJamBaseFailed,
       "C:\\JAM\\NETMAIL.JLR is the same file as the Hudson base's MSGHDR.BBS (through a link "
       "or a second name): it is not written\nNothing was moved.",
       true, true, expectNoRecord},
      {"a file of one base that is a second name of another base's",
       [](MoveWorld& world) {
         world.writeBatch(kBatch);
         emptyBase(world, "NETMAIL");
         emptyBase(world, "FIDOSYS");
         secondName(world, "JAM/FIDOSYS.JDT", "JAM/NETMAIL.JDT");
       },
       move_exit::kJamBaseFailed,
       "C:\\JAM\\FIDOSYS.JDT is the same file as C:\\JAM\\NETMAIL.JDT (through a link or a "
       "second name): neither is written\nNothing was moved.",
       true, true, expectNoRecord},

      // Numbers stay numbers.
      {"an empty base numbered from 0",
       [](MoveWorld& world) { emptyFidosysNumberedFrom(world, 0); }, move_exit::kDone,
       "Board 10 -> C:\\JAM\\FIDOSYS: 7 moved", false, false,
       [](MoveWorld& world, const MoveResult&) {
         const std::optional<JamBaseImage> image = world.jam("C:\\JAM\\FIDOSYS");
         ASSERT_TRUE(image);
         const JamBaseImage& base = *image;
         EXPECT_EQ(base.fixed.baseMsgNum, 1u);
         EXPECT_EQ(numbersIn(world, "C:\\JAM\\FIDOSYS"),
                   (std::vector<std::uint32_t>{1, 2, 3, 4, 5, 6, 7}));
         // The first message's reply links to it: no link names message 0.
         EXPECT_EQ(base.messages[1].header.replyTo, 1u);
       }},
      {"numbers that would pass 4294967295",
       [](MoveWorld& world) { emptyFidosysNumberedFrom(world, 0xFFFFFFFF - 3); },
       move_exit::kJamBaseFailed,
       "C:\\JAM\\FIDOSYS numbers its next message 4294967292: the line's 7 messages would be "
       "numbered past 4294967295"},
  };
  for (const Row& row : rows) {
    MoveWorld world(!row.onDisk);
    world.writeHudson(standardHudsonBase());
    row.setUp(world);
    const std::map<std::string, std::string> before = world.filesIn("JAM");
    const std::unique_ptr<HostFileSystem> host = row.host ? row.host(world) : nullptr;
    if (host) world.host = host.get();
    const MoveResult result = world.run(row.arguments);
    world.host = &world.disk();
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
