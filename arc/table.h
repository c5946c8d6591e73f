#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>

#include "arc/little_endian.h"
#include "platform/block.h"
#include "platform/failure.h"
#include "platform/file.h"

namespace korvath {

// Reads all `byte_size` bytes at `position` into a new block, or throws.
inline Block read_block_at(const File& file, uint64_t position, size_t byte_size) {
  Block block = Block::allocate_for(file.path().c_str(), byte_size);
  file.read_at(position, block.bytes());
  return block;
}

// One index table, held as the bytes that stand in its file. It is smaller than 4 GiB.
template <class Row>
class Table {
 public:
  Table() = default;
  Table(const File& file, uint64_t position, size_t byte_size)
      : block_(read_block_at(file, position, byte_size)), position_(position) {}

  uint64_t position() const { return position_; }
  size_t byte_size() const { return block_.size(); }
  std::span<const std::byte> bytes() const { return block_.bytes(); }
  uint32_t row_count() const { return static_cast<uint32_t>(byte_size() / Row::WIDTH); }

  // Row numbers come from the archive, so one outside the table is a Failure and not a bug.
  Row row(uint32_t number) const {
    return {{bytes().subspan(row_offset(number)).template first<Row::WIDTH>()}};
  }

  // Changes one field of a row. `field` is an offset that Row names.
  void set_u32(uint32_t number, size_t field, uint32_t value) {
    store_u32(block_.bytes().subspan(row_offset(number) + field).template first<4>(), value);
  }

  Table copy() const {
    Table table;
    table.block_ = Block::allocate_for("a copy of an index table", byte_size());
    table.position_ = position_;
    std::ranges::copy(bytes(), table.block_.bytes().begin());
    return table;
  }

 private:
  size_t row_offset(uint32_t number) const {
    if (number >= row_count()) {
      throw Failure("ERROR: No struct %u entry %08x in data.arc, the table has %08x entries",
                    Row::TABLE_NUMBER, number, row_count());
    }
    return number * Row::WIDTH;
  }

  Block block_;
  uint64_t position_ = 0;
};

}  // namespace korvath
