// libFuzzer target: the Hudson reader on arbitrary Hudson files in memory
// (the input's layout: hudson_fuzz_input.h).
//
// Besides crashes, hangs, leaks and undefined behaviour, each run is checked
// for what no input may cause: a board's messages out of number order or
// from another board, and a message the reader calls movable whose text it
// cannot read or that is longer than its blocks hold.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "console/text/code_page.h"
#include "hudson/hudson_layout.h"
#include "hudson/hudson_reader.h"
#include "hudson_fuzz_input.h"
#include "support/memory_file_system.h"

namespace tolvex {
namespace {

constexpr char kHudsonDirectory[] = "/c/FIDO/HUDSON";

[[noreturn]] void violated(const char* what) {
  std::fprintf(stderr, "tolvex move fuzz: %s\n", what);
  std::abort();
}

void addFile(test::MemoryFileSystem& disk, const char* name,
             const std::optional<std::string>& bytes) {
  if (bytes) disk.addFile(std::string(kHudsonDirectory) + "/" + name, *bytes, false);
}

void readBoard(HudsonBase& base, unsigned board) {
  std::vector<HudsonMessageEntry> messages;
  std::string error;
  if (!base.boardMessages(board, messages, error)) violated("a board of a base in memory unread");
  for (std::size_t i = 0; i < messages.size(); ++i) {
    const HudsonMessageEntry& message = messages[i];
    if (i > 0 && messages[i - 1].number > message.number) violated("messages out of order");
    if (!message.movable()) continue;
    if (message.header.board != board) violated("a movable message of another board");
    std::string text;
    if (!base.readText(message.header, text, error)) violated("a movable message's text unread");
    if (text.size() > std::size_t{message.header.numBlocks} * hudson_layout::kTextBlockCapacity) {
      violated("a text longer than its blocks");
    }
  }
}

void runOnce(std::string_view bytes) {
  const fuzz::HudsonFuzzInput input = fuzz::decodeHudsonFuzzInput(bytes);
  test::MemoryFileSystem disk("/c/FIDO");
  disk.addDirectory(kHudsonDirectory);
  addFile(disk, hudson_layout::kInfoFileName, input.info);
  addFile(disk, hudson_layout::kIndexFileName, input.index);
  addFile(disk, hudson_layout::kHeaderFileName, input.header);
  addFile(disk, hudson_layout::kTextFileName, input.text);

  const HostEncoding encoding(true);
  std::string error;
  std::unique_ptr<HudsonBase> base = HudsonBase::open(disk, encoding, kHudsonDirectory, error);
  if (base == nullptr) {
    if (error.empty()) violated("a base refused without a reason");
    return;
  }
  readBoard(*base, input.board);
}

}  // namespace
}  // namespace tolvex

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  tolvex::runOnce(std::string_view(reinterpret_cast<const char*>(data), size));
  return 0;
}
