#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "arc/arc_index.h"

namespace korvath {

struct PathMatch {
  enum class Kind { File, Stream };

  Kind kind;
  uint32_t row;  // of Struct9 for a file, of Struct4 for a stream
};

// Finds the member that `archive_path` names and prints the steps. No match is not a failure.
std::optional<PathMatch> lookup_member(const ArchiveIndex& index, const std::string& archive_path);

}  // namespace korvath
