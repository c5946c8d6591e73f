#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "arc/little_endian.h"

// The rows of the ten index tables, as views of the tables' own bytes. Bytes without a name here
// are unknown to the tool. docs/format.md shows how the rows lead to one another.

namespace korvath {

template <unsigned TableNumber, size_t Width>
struct RowView {
  static constexpr unsigned TABLE_NUMBER = TableNumber;
  static constexpr size_t WIDTH = Width;
  std::span<const std::byte, Width> bytes;
};

struct Struct1 : RowView<1, 8> {};

// A stream path.
struct Struct2 : RowView<2, 12> {
  uint32_t hash() const { return load_u32<0>(bytes); }
  uint32_t path_length() const { return load_u8<4>(bytes); }
  uint32_t struct3_index() const { return load_u24<5>(bytes); }
  uint32_t file_count() const { return load_u32<8>(bytes); }
};

struct Struct3 : RowView<3, 4> {
  uint32_t struct4_index() const { return load_u32<0>(bytes); }
};

// Where a stream data item lies.
struct Struct4 : RowView<4, 16> {
  static constexpr size_t ITEM_SIZE = 0;

  uint32_t item_size() const { return load_u32<ITEM_SIZE>(bytes); }
  uint64_t item_offset() const { return load_u64<8>(bytes); }
};

// Always a single row.
struct Struct5 : RowView<5, 168> {};

struct Struct6 : RowView<6, 52> {
  uint32_t struct7_index() const { return load_u24<5>(bytes); }
};

// A group of file members that share a base offset.
struct Struct7 : RowView<7, 28> {
  uint64_t base_offset() const { return load_u64<0>(bytes); }
  uint32_t table2_struct7_index() const { return load_u32<24>(bytes); }
};

struct Struct8 : RowView<8, 8> {};

// A file path.
struct Struct9 : RowView<9, 40> {
  uint32_t hash() const { return load_u32<0>(bytes); }
  uint32_t path_length() const { return load_u8<4>(bytes); }
  uint32_t struct6_index() const { return load_u24<5>(bytes); }
  uint32_t struct10_index() const { return load_u32<32>(bytes); }
};

// The bits of a Struct10 row's flags.
inline constexpr uint32_t LINK_INDEX_MASK = 0x00FFFFFF;
inline constexpr uint32_t COMPRESSED_BITS = 0x03000000;
inline constexpr uint32_t TABLE2_LINK_BIT = 0x08000000;
inline constexpr uint32_t LINK_MATCH_MASK = COMPRESSED_BITS | TABLE2_LINK_BIT;

// Where a file member lies in its group, or a link to the row that knows.
struct Struct10 : RowView<10, 16> {
  static constexpr size_t STORED_SIZE = 4;
  static constexpr size_t PLAIN_SIZE = 8;
  static constexpr uint64_t BYTES_PER_OFFSET_UNIT = 4;

  uint32_t offset_units() const { return load_u32<0>(bytes); }
  uint32_t stored_size() const { return load_u32<STORED_SIZE>(bytes); }
  uint32_t plain_size() const { return load_u32<PLAIN_SIZE>(bytes); }
  uint32_t flags() const { return load_u32<12>(bytes); }

  uint32_t link_index() const { return flags() & LINK_INDEX_MASK; }
  bool compressed() const { return (flags() & COMPRESSED_BITS) == COMPRESSED_BITS; }
  bool is_table1_link() const { return stored_size() == 0; }
  bool has_table2_link_bit() const { return (flags() & TABLE2_LINK_BIT) != 0; }
};

}  // namespace korvath
