// The little-endian numbers of DOS files, read from a buffer and written
// into one: each file layout decodes and encodes its words and longs through
// these.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace tolvex {

/// The bytes of a byte string as a buffer to read from.
inline std::span<const unsigned char> bytesOf(std::string_view bytes) {
  return {reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()};
}

/// The little-endian word at a position of a buffer; 0 when the buffer
/// ends before it.
inline std::uint16_t wordAt(std::span<const unsigned char> buffer, std::size_t position) {
  if (position + 2 > buffer.size()) return 0;
  return static_cast<std::uint16_t>(buffer[position] | (buffer[position + 1] << 8));
}

/// The little-endian 32-bit number at a position of a buffer; 0 when the
/// buffer ends before it.
inline std::uint32_t longAt(std::span<const unsigned char> buffer, std::size_t position) {
  if (position + 4 > buffer.size()) return 0;
  return static_cast<std::uint32_t>(buffer[position]) |
         static_cast<std::uint32_t>(buffer[position + 1]) << 8 |
         static_cast<std::uint32_t>(buffer[position + 2]) << 16 |
         static_cast<std::uint32_t>(buffer[position + 3]) << 24;
}

/// The little-endian encoding of a word or a 32-bit number appended to a
/// byte string.
inline void appendWord(std::string& out, std::uint16_t value) {
  out += static_cast<char>(value & 0xFF);
  out += static_cast<char>(value >> 8);
}
inline void appendLong(std::string& out, std::uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8) out += static_cast<char>((value >> shift) & 0xFF);
}

/// The little-endian encoding of a word or a 32-bit number put into a byte
/// string at a position; the string holds the bytes already.
inline void putWord(std::string& out, std::size_t at, std::uint16_t value) {
  out[at] = static_cast<char>(value & 0xFF);
  out[at + 1] = static_cast<char>(value >> 8);
}
inline void putLong(std::string& out, std::size_t at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) out[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

}  // namespace tolvex
