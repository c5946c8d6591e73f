/*
 * Writes one member to a file of its own, either copied raw or decompressed first. Rows of either
 * kind are reduced to a MemberLocation, so that `write_member` need not know which table a member
 * came from. The location is checked against the archive before an output is opened.
 */
#include "arc/member_writer.h"

#include <zstd.h>

#include <cinttypes>
#include <optional>
#include <string>
#include <utility>

#include "arc/file_names.h"
#include "arc/output_file.h"
#include "platform/console.h"
#include "platform/failure.h"

namespace korvath {
namespace {

// Both blocks are held at once, since the frame is unpacked in a single call.
Block decompress_member(const File& archive, const MemberLocation& location) {
  print_line("Allocating %08x for compressed and %08x bytes for decompressed file",
             location.stored_size, location.plain_size);
  std::optional<Block> plain = Block::allocate(location.plain_size);
  if (!plain) {
    throw Failure("Failed to allocate decmp buf!");
  }
  std::optional<Block> stored = Block::allocate(location.stored_size);
  if (!stored) {
    throw Failure("Failed to allocate cmp buf!");
  }
  archive.read_at(location.absolute_offset, stored->bytes());
  const size_t result =
      ZSTD_decompress(plain->bytes().data(), plain->size(), stored->bytes().data(), stored->size());
  // One comparison covers each way to fail. With 1000 bytes expected, a frame of 900 gives 900,
  // while a longer one does not fit and gives an error code, which is a huge number.
  if (result != location.plain_size) {
    throw Failure("Failed to decompress buffer!");
  }
  return std::move(*plain);
}

}  // namespace

MemberLocation location_of(Struct4 stream_member) {
  // The defaults stand for the rest: a stream is treated as uncompressed, with a plain size of 0.
  return {.absolute_offset = stream_member.item_offset(), .stored_size = stream_member.item_size()};
}

MemberLocation location_of(const ResolvedFileMember& file_member) {
  return {
      .absolute_offset = file_member.absolute_offset,
      .stored_size = file_member.target_stored_size,
      .compressed = file_member.compressed,
      .plain_size = file_member.compressed ? file_member.found_plain_size : 0,
  };
}

void write_member(const File& archive, Block& copy_buffer, std::string_view archive_path,
                  const MemberLocation& location) {
  print_line("Absolute File Offset: %016" PRIx64 ", File Size: %08x", location.absolute_offset,
             location.stored_size);
  // A zero size can still come from a stream row; for files `resolve_file_member` has refused it.
  if (location.absolute_offset == 0 || location.stored_size == 0) {
    throw Failure("No offset or length, exit");
  }
  const std::string name = member_file_name(archive_path);
  if (!archive.contains(location.absolute_offset, location.stored_size)) {
    throw Failure("ERROR: %s runs past the end of data.arc", name.c_str());
  }

  if (location.compressed) {
    // Decompression is finished before the output is opened, so a damaged frame does not cost the
    // user an existing file of that name.
    const Block plain = decompress_member(archive, location);
    if (!write_output(archive, name, [&](File& output) { output.write(plain.bytes()); })) {
      throw Failure("Failed writing decompressed file! Unable to open %s!", name.c_str());
    }
    print_line("File %s decompressed and written successfully!", name.c_str());
  } else {
    print_line("Writing file directly");
    write_raw_output(archive, copy_buffer, location.absolute_offset, location.stored_size, name);
    print_line("File %s written successfully!", name.c_str());
  }
}

}  // namespace korvath
