#include "arc/replacement.h"

#include <zstd.h>

#include <cinttypes>
#include <optional>
#include <utility>

#include "platform/block.h"
#include "platform/console.h"
#include "platform/failure.h"
#include "platform/signal_delay.h"

namespace korvath {
namespace {

constexpr int COMPRESSION_LEVEL = 19;

// The space that a member had when the structs cache was made.
struct Room {
  uint64_t absolute_offset;
  uint32_t max_size;
};

// A replacement is under 2 GiB, so its frame too is under 4 GiB.
uint32_t size_of(std::span<const std::byte> bytes) {
  return static_cast<uint32_t>(bytes.size());
}

Failure cache_mismatch() {
  return Failure("ERROR: Read in structs file does not match with data.arc structs, abort");
}

void print_room(const Room& room) {
  print_line("Absolute File Offset: %016" PRIx64 ", Max File Size: %08x", room.absolute_offset,
             room.max_size);
}

// Gives the frame, which lies in `compression_buffer`.
std::span<const std::byte> compress(std::span<const std::byte> plain, Block& compression_buffer) {
  print_line("File compressed, compressing replacement file");
  const size_t bound = ZSTD_compressBound(plain.size());
  std::optional<Block> buffer = Block::allocate(bound);
  if (!buffer) {
    throw Failure("Unable to allocate %i bytes, abort", static_cast<int32_t>(bound));
  }
  compression_buffer = std::move(*buffer);
  const size_t result = ZSTD_compress(compression_buffer.bytes().data(), bound, plain.data(),
                                      plain.size(), COMPRESSION_LEVEL);
  if (ZSTD_isError(result) != 0) {
    throw Failure("ERROR: Unable to compress file, exit");
  }
  print_line("File compressed to %08zx bytes", result);
  return compression_buffer.bytes().first(result);
}

// The room comes from the archive's own rows, so a damaged row could send the write anywhere.
void check_destination(const File& archive, const ArchiveIndex& index, const Room& room,
                       uint32_t size) {
  if (size > room.max_size) {
    throw Failure("Unable to replace file, got %08x bytes in but only %08x bytes are available!",
                  size, room.max_size);
  }
  const uint64_t start = room.absolute_offset;
  if (!archive.contains(start, size)) {
    throw Failure("ERROR: The replacement would run past the end of data.arc, abort");
  }
  const uint64_t index_start = index.headers.archive.index_offset();
  const uint64_t index_end = index.struct10.position() + index.struct10.byte_size();
  if (start < ArchiveHeader::WIDTH || (start < index_end && start + size > index_start)) {
    throw Failure("ERROR: The replacement would overwrite the header or index of data.arc, abort");
  }
}

template <class Row>
void write_table(File& archive, const Table<Row>& updated, const Table<Row>& original) {
  try {
    archive.write_at(original.position(), updated.bytes());
  } catch (const Failure&) {
    // A write that stopped halfway can leave a link and its target with different sizes, which no
    // later run would mend. So the old rows go back, as far as they can: under a file size limit
    // this throws in turn, but only where the new rows ended.
    archive.write_at(original.position(), original.bytes());
    throw;
  }
}

// Writes `stored` into the room, then `table` as changed by `update_sizes`. The member goes first:
// until the table follows, the same command finds the same rows and does it all again.
template <class Row>
void overwrite_member(File& archive, const ArchiveIndex& index, const Room& room,
                      std::span<const std::byte> stored, const Table<Row>& table,
                      const auto& update_sizes) {
  check_destination(archive, index, room, size_of(stored));
  Table<Row> updated = table.copy();
  const SignalDelay signal_delay;  // A signal could end the run between the writes, or inside one.
  try {
    archive.write_at(room.absolute_offset, stored);
    update_sizes(updated);
    write_table(archive, updated, table);
    archive.close();
  } catch (const Failure& failure) {
    // Not thrown on: a waiting signal would end the run before the line was printed.
    print_line("%s. The member may be damaged; running the command again repairs it.",
               failure.what());
    return;
  }
  print_line("Replaced file and updated size in header!");
}

// The link that the path led through must follow its target, whatever else its row holds.
bool is_followed_link(const ResolvedFileMember& member, uint32_t number) {
  return number == member.found_index && number != member.target_index;
}

void update_table1_links(Table<Struct10>& struct10, const ResolvedFileMember& member,
                         uint32_t replacement_size) {
  for (uint32_t number = 0; number < struct10.row_count(); ++number) {
    const Struct10 row = struct10.row(number);
    const bool matches = row.is_table1_link() && row.plain_size() == member.found_plain_size &&
                         row.flags() == member.link_struct9_index;
    if (matches || is_followed_link(member, number)) {
      struct10.set_u32(number, Struct10::PLAIN_SIZE, replacement_size);
      print_line("Updated table 1 link s10 entry %08x", number);
    }
  }
}

void update_table2_links(Table<Struct10>& struct10, const ResolvedFileMember& member,
                         uint32_t table1_count, uint32_t new_stored_size,
                         uint32_t replacement_size) {
  const uint32_t table2_link_key = (struct10.row(member.target_index).flags() & LINK_MATCH_MASK) |
                                   (member.target_index - table1_count);
  for (uint32_t number = 0; number < struct10.row_count(); ++number) {
    const Struct10 row = struct10.row(number);
    const bool matches = row.stored_size() == member.target_stored_size &&
                         row.plain_size() == member.found_plain_size &&
                         row.flags() == table2_link_key;
    if (matches || is_followed_link(member, number)) {
      struct10.set_u32(number, Struct10::STORED_SIZE, new_stored_size);
      struct10.set_u32(number, Struct10::PLAIN_SIZE, replacement_size);
      print_line("Updated table 2 link s10 entry %08x", number);
    }
  }
}

}  // namespace

void replace_stream_member(File& archive, const ArchiveIndex& index, const StructsCache& cache,
                           uint32_t struct4_index, std::span<const std::byte> replacement_data) {
  const Struct4 live = index.struct4.row(struct4_index);
  const Struct4 cached = cache.cached_struct4.row(struct4_index);
  if (live.item_offset() != cached.item_offset()) {
    throw cache_mismatch();
  }
  const Room room = {.absolute_offset = live.item_offset(), .max_size = cached.item_size()};
  print_room(room);

  const auto update_sizes = [&](Table<Struct4>& struct4) {
    struct4.set_u32(struct4_index, Struct4::ITEM_SIZE, size_of(replacement_data));
  };
  overwrite_member(archive, index, room, replacement_data, index.struct4, update_sizes);
}

void replace_file_member(File& archive, const ArchiveIndex& index, const StructsCache& cache,
                         const ResolvedFileMember& member,
                         std::span<const std::byte> replacement_data) {
  const Struct10 live = index.struct10.row(member.target_index);
  const Struct10 cached = cache.cached_struct10.row(member.target_index);
  if (live.flags() != cached.flags() || live.offset_units() != cached.offset_units()) {
    throw cache_mismatch();
  }
  const Room room = {.absolute_offset = member.absolute_offset, .max_size = cached.stored_size()};
  print_room(room);

  Block compression_buffer;
  const std::span<const std::byte> stored =
      member.compressed ? compress(replacement_data, compression_buffer) : replacement_data;
  const uint32_t new_stored_size = size_of(stored);
  const uint32_t replacement_size = size_of(replacement_data);

  const auto update_sizes = [&](Table<Struct10>& struct10) {
    struct10.set_u32(member.target_index, Struct10::STORED_SIZE, new_stored_size);
    struct10.set_u32(member.target_index, Struct10::PLAIN_SIZE, replacement_size);
    if (live.has_table2_link_bit()) {
      update_table2_links(struct10, member, index.headers.index.table1_count(), new_stored_size,
                          replacement_size);
    } else {
      update_table1_links(struct10, member, replacement_size);
    }
  };
  overwrite_member(archive, index, room, stored, index.struct10, update_sizes);
}

}  // namespace korvath
