#pragma once

#include <cstdint>
#include <string_view>

namespace korvath {

// The standard CRC-32 of a path's bytes, exactly as they are: nothing is folded or trimmed.
uint32_t path_crc32(std::string_view bytes);

// Advances the CRC register `value` over `bytes`, with no complement before or after.
uint32_t crc32_accumulate(std::string_view bytes, uint32_t value);

}  // namespace korvath
