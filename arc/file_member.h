#pragma once

#include <cstdint>

#include "arc/arc_index.h"

namespace korvath {

// A file path leads to a row of Struct10, the found row. Where that is a link, the row it leads to
// is the target row, which describes the member's bytes; otherwise the found row is its own target.
struct ResolvedFileMember {
  uint64_t absolute_offset;
  uint32_t found_index;
  uint32_t target_index;
  uint32_t target_stored_size;  // never 0
  uint32_t found_plain_size;    // never 0, and the target row's too
  bool compressed;
  uint32_t link_struct9_index;  // what Table 1 links to this member carry as their flags
};

// Follows a row of Struct9 to its member, through at most one link. Throws where rows disagree.
ResolvedFileMember resolve_file_member(const ArchiveIndex& index, uint32_t struct9_index);

}  // namespace korvath
