#pragma once

#include <array>

// What the fuzz target and its seeds agree on.

namespace korvath::testing {

// The paths of the seed archive. An archive's first byte, which the tool ignores, picks the one to
// extract and replace.
inline constexpr std::array FUZZ_PATHS = {
    "a/raw", "a/zstd", "a/link1", "a/link2", "stream:/audio", "stream:/video",
};

}  // namespace korvath::testing
