// The little-endian numbers of DOS files, read from a buffer: each file
// layout decodes its words and longs through these.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace tolvex {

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

}  // namespace tolvex
