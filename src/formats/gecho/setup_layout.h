// The fields of GEcho's setup file, SETUP.GE, that the programs read.
//
// The file begins with the revision word; GEcho 1.01 to 1.20 keep the
// Hudson message base path at offset 612, a NUL-terminated DOS path ending
// in "\" within 53 bytes. An address is four words: zone, net, node,
// point.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tolvex::setup_layout {

inline constexpr char kSetupFileName[] = "SETUP.GE";
inline constexpr std::size_t kRevisionOffset = 0;
/// The only revision whose layout the programs know.
inline constexpr std::uint16_t kKnownRevision = 2;
inline constexpr std::size_t kHudsonPathOffset = 612;
inline constexpr std::size_t kHudsonPathSize = 53;
inline constexpr std::size_t kAddressSize = 8;
/// GEcho's main address, the first of its AKA list of 11 kept from older versions.
inline constexpr std::size_t kOldMainAddressOffset = 32;
/// GEcho's main address, the first of its AKA list of 32 (GEcho 1.10 and later).
inline constexpr std::size_t kMainAddressOffset = 5067;

}  // namespace tolvex::setup_layout
