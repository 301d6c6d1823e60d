// The input of the move fuzzer, shared with the writer of its seeds.
//
// Byte 0 picks the board to move (1 + byte % 200), byte 1 holds choices of
// the run (kMoveAgain ...), then come the lengths of MSGINFO.BBS, MSGIDX.BBS
// and MSGHDR.BBS, two bytes each, little-endian (0xFFFF: the file is
// missing), those files' bytes, and MSGTXT.BBS as the rest. A length past
// the end of the input takes what there is.
#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tolvex::fuzz {

/// Choices of a run, the bits of byte 1.
inline constexpr std::uint8_t kMoveAgain = 0x01;
inline constexpr std::uint8_t kAppendNextBoard = 0x02;
/// A BBS's USERS.BBS of a few users beside the base, and MSGHDR.BBS's bytes
/// as its LASTREAD.BBS: arbitrary pointers, the last record often cut short.
inline constexpr std::uint8_t kWithUsers = 0x04;

inline constexpr std::uint16_t kMissingFile = 0xFFFF;
inline constexpr unsigned kBoards = 200;

struct HudsonFuzzInput {
  unsigned board = 1;
  std::uint8_t choices = 0;
  std::optional<std::string> info;
  std::optional<std::string> index;
  std::optional<std::string> header;
  std::string text;
};

inline std::string encodeHudsonFuzzInput(const HudsonFuzzInput& input) {
  std::string bytes = {static_cast<char>((input.board - 1) % kBoards),
                       static_cast<char>(input.choices)};
  const std::optional<std::string>* const files[] = {&input.info, &input.index, &input.header};
  for (const std::optional<std::string>* file : files) {
    const std::uint16_t length =
        *file ? static_cast<std::uint16_t>(std::min<std::size_t>((*file)->size(), 0xFFFE))
              : kMissingFile;
    bytes += static_cast<char>(length & 0xFF);
    bytes += static_cast<char>(length >> 8);
  }
  for (const std::optional<std::string>* file : files) {
    if (*file) bytes += (*file)->substr(0, 0xFFFE);
  }
  return bytes + input.text;
}

inline HudsonFuzzInput decodeHudsonFuzzInput(std::string_view bytes) {
  HudsonFuzzInput input;
  constexpr std::size_t kPrefix = 8;
  if (bytes.size() < kPrefix) return input;
  input.board = 1 + static_cast<unsigned char>(bytes[0]) % kBoards;
  input.choices = static_cast<std::uint8_t>(bytes[1]);
  std::optional<std::string>* const files[] = {&input.info, &input.index, &input.header};
  std::size_t at = kPrefix;
  for (std::size_t i = 0; i < 3; ++i) {
    const auto length =
        static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[2 + 2 * i]) |
                                   static_cast<unsigned char>(bytes[3 + 2 * i]) << 8);
    if (length == kMissingFile) continue;
    const std::size_t taken = std::min<std::size_t>(length, bytes.size() - at);
    *files[i] = std::string(bytes.substr(at, taken));
    at += taken;
  }
  input.text = std::string(bytes.substr(at));
  return input;
}

}  // namespace tolvex::fuzz
