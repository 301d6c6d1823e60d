/*
 * Splits a FLAGS value into words and sorts each one: a word with a bit in the table is ORed into
 * the attributes, any other is appended to the remaining text. A repeated word with a bit changes
 * nothing the second time, while a repeated word without one is kept twice.
 */
#include "move/flags_kludge.h"

#include <utility>

#include "formats/jam/jam_layout.h"

namespace tolvex {

namespace {

constexpr std::string_view kWhiteSpace = " \t";
constexpr std::string_view kSent = "SNT";

constexpr std::pair<std::string_view, std::uint32_t> kOptionBits[] = {
    {"PVT", jam_attr::kPrivate},        {"HLD", jam_attr::kHold},
    {"CRA", jam_attr::kCrash},          {"K/S", jam_attr::kKillSent},
    {kSent, jam_attr::kSent},           {"RCV", jam_attr::kRead},
    {"A/S", jam_attr::kArchiveSent},    {"DIR", jam_attr::kDirect},
    {"ZON", jam_attr::kGate},           {"FIL", jam_attr::kFileAttach},
    {"FRQ", jam_attr::kFileRequest},    {"IMM", jam_attr::kImmediate},
    {"KFS", jam_attr::kKillFile},       {"TFS", jam_attr::kTruncateFile},
    {"LOK", jam_attr::kLocked},         {"RRQ", jam_attr::kReceiptRequest},
    {"CFM", jam_attr::kConfirmRequest}, {"FPU", jam_attr::kForcePickup},
};

// A result of 0 means "no bit", which makes the caller keep the word. The comparison is exact, so
// "pvt" in small letters has no bit.
std::uint32_t bitOf(std::string_view option, bool waitingToBeSent) {
  if (option == kSent && waitingToBeSent) return 0;
  for (const auto& [name, bit] : kOptionBits) {
    if (option == name) return bit;
  }
  return 0;
}

}  // namespace

FlagsOptions readFlagsOptions(std::string_view value, bool waitingToBeSent) {
  FlagsOptions options;
  std::size_t at = value.find_first_not_of(kWhiteSpace);
  while (at != std::string_view::npos) {
    // The last word has no white space after it; the search then gives npos, which the minimum
    // turns into the end of the value.
    const std::size_t end = std::min(value.find_first_of(kWhiteSpace, at), value.size());
    const std::string_view option = value.substr(at, end - at);
    if (const std::uint32_t bit = bitOf(option, waitingToBeSent); bit != 0) {
      options.attributes |= bit;
    } else {
      if (!options.rest.empty()) options.rest += ' ';
      options.rest += option;
    }
    at = value.find_first_not_of(kWhiteSpace, end);
  }
  return options;
}

}  // namespace tolvex
