#pragma once

#include <cstdint>
#include <initializer_list>
#include <optional>

namespace korvath {

// The sum of offsets taken from the archive, or none if it does not fit in 64 bits.
inline std::optional<uint64_t> add_offsets(std::initializer_list<uint64_t> terms) {
  uint64_t sum = 0;
  for (const uint64_t term : terms) {
    if (__builtin_add_overflow(sum, term, &sum)) {
      return std::nullopt;
    }
  }
  return sum;
}

}  // namespace korvath
