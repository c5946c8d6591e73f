#pragma once

#include "arc/arc_index.h"
#include "arc/rows.h"
#include "arc/table.h"

namespace korvath {

// Struct4 and Struct10 as they stood before the first replacement: the only record of the room that
// each member has. Each has as many rows as the live table.
struct StructsCache {
  Table<Struct4> cached_struct4;
  Table<Struct10> cached_struct10;
};

// Reads the cache of the current folder, first making it from `index` if there is none. A cache
// that exists is never changed or removed.
StructsCache load_structs_cache(const ArchiveIndex& index);

}  // namespace korvath
