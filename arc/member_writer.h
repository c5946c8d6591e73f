#pragma once

#include <cstdint>
#include <string_view>

#include "arc/file_member.h"
#include "arc/rows.h"
#include "platform/block.h"
#include "platform/file.h"

namespace korvath {

struct MemberLocation {
  uint64_t absolute_offset = 0;
  uint32_t stored_size = 0;
  bool compressed = false;
  uint32_t plain_size = 0;  // 0 unless compressed
};

MemberLocation location_of(Struct4 stream_member);
MemberLocation location_of(const ResolvedFileMember& file_member);

// Writes a member into the current folder, under the last component of its path, or throws.
void write_member(const File& archive, Block& copy_buffer, std::string_view archive_path,
                  const MemberLocation& location);

}  // namespace korvath
