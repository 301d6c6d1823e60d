/*
 * Computes a CRC-32 that ignores ASCII case, one byte at a time, through a table built at compile
 * time.
 */
#include "formats/jam/jam_crc.h"

#include <array>

namespace tolvex {

namespace {

constexpr std::uint32_t kPolynomial = 0xEDB88320;

constexpr std::array<std::uint32_t, 256> makeTable() {
  std::array<std::uint32_t, 256> table{};
  for (std::uint32_t i = 0; i < 256; ++i) {
    std::uint32_t value = i;
    for (int bit = 0; bit < 8; ++bit)
      value = (value & 1) != 0 ? (value >> 1) ^ kPolynomial : value >> 1;
    table[i] = value;
  }
  return table;
}

constexpr std::array<std::uint32_t, 256> kTable = makeTable();

unsigned char lowerAsciiLetter(unsigned char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c - 'A' + 'a') : c;
}

}  // namespace

std::uint32_t jamCrc(std::string_view text) {
  std::uint32_t crc = 0xFFFFFFFF;
  for (const char c : text) {
    const unsigned char byte = lowerAsciiLetter(static_cast<unsigned char>(c));
    // The low byte of the CRC, mixed with the text byte, selects the effect of eight single-bit
    // steps at once; the other 24 bits just move down.
    crc = kTable[(crc ^ byte) & 0xFF] ^ (crc >> 8);
  }
  return crc;
}

}  // namespace tolvex
