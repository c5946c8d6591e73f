#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "arc/arc_index.h"
#include "arc/file_member.h"
#include "arc/structs_cache.h"
#include "platform/file.h"

// The only code that writes to the archive. Each function writes what `load_replacement` read over
// one member, writes the table that holds its size, and closes `archive`. Every refusal is thrown
// before the first write; a failed write is printed here. `index` itself stays as it was read.

namespace korvath {

void replace_stream_member(File& archive, const ArchiveIndex& index, const StructsCache& cache,
                           uint32_t struct4_index, std::span<const std::byte> replacement_data);

void replace_file_member(File& archive, const ArchiveIndex& index, const StructsCache& cache,
                         const ResolvedFileMember& member,
                         std::span<const std::byte> replacement_data);

}  // namespace korvath
