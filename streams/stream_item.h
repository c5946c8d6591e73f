#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "arc/rows.h"
#include "platform/block.h"
#include "platform/failure.h"
#include "platform/file.h"

namespace korvath {

// The bytes of one stream data item, by offsets from its first. Only the end of the archive bounds
// them, not the item's recorded size. Where that end cuts off the bytes asked for, the Failure
// calls them `what`.
class StreamItem {
 public:
  StreamItem(const File& archive, uint32_t item_index, Struct4 row)
      : archive_(archive), item_index_(item_index), row_(row) {}

  uint32_t index() const { return item_index_; }
  uint32_t size() const { return row_.item_size(); }

  // The `count` bytes at `offset`, or as many of them as the archive holds.
  std::string read_up_to(uint64_t offset, size_t count) const;

  // Fills all of `bytes` from `offset`.
  void read(const std::string& what, uint64_t offset, std::span<std::byte> bytes) const;

  // Writes the `size` bytes at `offset` as an output. No file is opened unless all are there.
  void export_range(const std::string& what, uint64_t offset, uint32_t size, Block& copy_buffer,
                    const std::string& output_path) const;

  Failure cut_off(const std::string& what) const;

 private:
  uint64_t locate(const std::string& what, uint64_t offset, uint64_t count) const;

  const File& archive_;
  uint32_t item_index_;
  Struct4 row_;
};

}  // namespace korvath
