/*
 * Computes CRC-32 one byte at a time, with a table built at compile time.
 */
#include "arc/path_hash.h"

#include <array>

namespace korvath {

// The usual polynomial 0x04C11DB7 with its bits reversed, because the register shifts right.
constexpr uint32_t REFLECTED_POLYNOMIAL = 0xEDB88320;

constexpr std::array<uint32_t, 256> CRC_TABLE = [] {
  std::array<uint32_t, 256> table{};
  for (uint32_t n = 0; n < table.size(); ++n) {
    uint32_t entry = n;
    for (int bit = 0; bit < 8; ++bit) {
      entry = (entry >> 1) ^ ((entry & 1) != 0 ? REFLECTED_POLYNOMIAL : 0);
    }
    table[n] = entry;
  }
  return table;
}();

// Starting from all ones makes leading zero bytes count.
uint32_t path_crc32(std::string_view bytes) {
  return ~crc32_accumulate(bytes, 0xFFFFFFFF);
}

uint32_t crc32_accumulate(std::string_view bytes, uint32_t value) {
  for (const char byte : bytes) {
    value = (value >> 8) ^ CRC_TABLE[(value ^ static_cast<uint8_t>(byte)) & 0xFF];
  }
  return value;
}

}  // namespace korvath
