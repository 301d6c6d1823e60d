// Each sample user's pointers, as shares of each board's messages.
#include "sample_users.h"

#include <algorithm>
#include <map>
#include <span>
#include <vector>

#include "formats/hudson/hudson_layout.h"

namespace tolvex {

namespace {

using namespace hudson_layout;

struct SampleUser {
  BbsUserRecord record;
  /// The share of each board's messages read, in percent; below 0: none.
  int share;
};

// The sysop first, as a BBS's user file has her.
const SampleUser kUsers[] = {
    {{"Ruth Imbach", false, "Sysop"}, 90}, {{"Hans Egli", false, "HE"}, 50},
    {{"Lisa Berger", false, "Lisa"}, 30},  {{"Marco Rossi", false, "Marco"}, 25},
    {{"Old Caller", true, "Gone"}, 100},   {{"MARCO ROSSI", false, "Marco2"}, 100},
    {{"Nina Frey", false, "Nina"}, -1},
};
constexpr std::uint32_t kSysop = 0;
constexpr unsigned kNetmailBoard = 1;
/// How far past the board's last message the sysop's stale netmail pointer is.
constexpr std::uint16_t kStaleBy = 5;

/// Each board's message numbers, ascending, as MSGIDX.BBS gives them.
std::map<unsigned, std::vector<std::uint16_t>> boardNumbers(const HudsonFiles& base) {
  std::map<unsigned, std::vector<std::uint16_t>> numbers;
  const auto* bytes = reinterpret_cast<const unsigned char*>(base.index.data());
  for (std::size_t at = 0; at + kIndexRecordSize <= base.index.size(); at += kIndexRecordSize) {
    const HudsonIndexRecord record = decodeHudsonIndexRecord(
        std::span<const unsigned char, kIndexRecordSize>(bytes + at, kIndexRecordSize));
    if (record.number != kDeletedIndexNumber) numbers[record.board].push_back(record.number);
  }
  for (auto& [board, list] : numbers) std::sort(list.begin(), list.end());
  return numbers;
}

}  // namespace

SampleUsers sampleUsers(const HudsonFiles& base) {
  SampleUsers sample;
  const std::map<unsigned, std::vector<std::uint16_t>> numbers = boardNumbers(base);
  for (const SampleUser& user : kUsers) {
    const std::uint32_t record = sample.users.add(user.record);
    if (user.share < 0) continue;
    for (const auto& [board, list] : numbers) {
      if (record == kSysop && board == kNetmailBoard) {
        sample.lastRead.set(record, board, static_cast<std::uint16_t>(list.back() + kStaleBy));
        continue;
      }
      const std::size_t read = list.size() * static_cast<std::size_t>(user.share) / 100;
      const std::size_t unread = record == kSysop ? 2 : 0;
      if (read == 0 || list.size() <= unread) continue;
      sample.lastRead.set(record, board, list[std::min(read, list.size() - unread) - 1]);
    }
  }
  return sample;
}

}  // namespace tolvex
