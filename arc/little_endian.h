#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

// The archive's numbers. Each load names its offset in a record of fixed width, so that a field
// outside its record does not compile.

namespace korvath {

template <size_t Offset, size_t Width>
uint32_t load_u8(std::span<const std::byte, Width> record) {
  static_assert(Width != std::dynamic_extent && Offset < Width);
  return std::to_integer<uint32_t>(record[Offset]);
}

template <size_t Offset, size_t Width>
uint32_t load_u24(std::span<const std::byte, Width> record) {
  return load_u8<Offset>(record) | load_u8<Offset + 1>(record) << 8 |
         load_u8<Offset + 2>(record) << 16;
}

template <size_t Offset, size_t Width>
uint32_t load_u32(std::span<const std::byte, Width> record) {
  return load_u24<Offset>(record) | load_u8<Offset + 3>(record) << 24;
}

template <size_t Offset, size_t Width>
uint64_t load_u64(std::span<const std::byte, Width> record) {
  return load_u32<Offset>(record) | uint64_t{load_u32<Offset + 4>(record)} << 32;
}

inline void store_u32(std::span<std::byte, 4> field, uint32_t value) {
  for (std::byte& byte : field) {
    byte = static_cast<std::byte>(value & 0xFF);
    value >>= 8;
  }
}

}  // namespace korvath
