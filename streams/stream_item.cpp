/*
 * Turns offsets within an item into archive positions and reads or copies from there. read() and
 * export_range() go through locate(), which throws if the range does not fit the archive.
 * read_up_to() takes what is there instead.
 */
#include "streams/stream_item.h"

#include <optional>

#include "arc/offsets.h"
#include "arc/output_file.h"

namespace korvath {

std::string StreamItem::read_up_to(uint64_t offset, size_t count) const {
  const std::optional<uint64_t> position = add_offsets({row_.item_offset(), offset});
  if (!position) {
    return {};
  }
  std::string bytes(count, '\0');
  // With 4 bytes asked for and 3 left, the string shrinks to 3, so no padding is mistaken for
  // data.
  bytes.resize(archive_.read_up_to(*position, std::as_writable_bytes(std::span(bytes))));
  return bytes;
}

void StreamItem::read(const std::string& what, uint64_t offset, std::span<std::byte> bytes) const {
  archive_.read_at(locate(what, offset, bytes.size()), bytes);
}

void StreamItem::export_range(const std::string& what, uint64_t offset, uint32_t size,
                              Block& copy_buffer, const std::string& output_path) const {
  write_raw_output(archive_, copy_buffer, locate(what, offset, size), size, output_path);
}

Failure StreamItem::cut_off(const std::string& what) const {
  return Failure("ERROR: The end of data.arc cuts off the %s at file %u", what.c_str(),
                 item_index_);
}

uint64_t StreamItem::locate(const std::string& what, uint64_t offset, uint64_t count) const {
  const std::optional<uint64_t> position = add_offsets({row_.item_offset(), offset});
  // An overflowing sum leaves `position` empty, so that is tested before it is used.
  if (!position || !archive_.contains(*position, count)) {
    throw cut_off(what);
  }
  return *position;
}

}  // namespace korvath
