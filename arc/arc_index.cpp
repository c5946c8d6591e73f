/*
 * Loads the ten tables that follow the index header, one directly after another. Their sizes are
 * worked out from the header's row counts and checked against the file before any table is read,
 * so wrong counts are refused before they can cause a huge allocation.
 */
#include "arc/arc_index.h"

#include <array>
#include <cstdint>
#include <limits>
#include <numeric>

#include "platform/failure.h"

namespace korvath {
namespace {

// The byte sizes of Struct1 to Struct10. No counts can make their total overflow.
using TableSizes = std::array<uint64_t, 10>;

template <class Row>
uint64_t size_of(uint64_t row_count) {
  return row_count * Row::WIDTH;
}

TableSizes table_sizes(const IndexHeader& header) {
  // Struct1 and Struct2 share one count, and Struct5 has a single row. Struct7 and Struct10 each
  // join two runs: with 3 rows in Table 1 and 2 in Table 2, Struct10 has 5 rows and Table 2 starts
  // at row 3.
  return {
      size_of<Struct1>(header.struct1_count()),
      size_of<Struct2>(header.struct1_count()),
      size_of<Struct3>(header.struct3_count()),
      size_of<Struct4>(header.struct4_count()),
      size_of<Struct5>(1),
      size_of<Struct6>(header.struct6_count()),
      size_of<Struct7>(uint64_t{header.struct7_count_1()} + header.struct7_count_2()),
      size_of<Struct8>(header.struct8_count()),
      size_of<Struct9>(header.struct9_count()),
      size_of<Struct10>(uint64_t{header.table1_count()} + header.table2_count()),
  };
}

void check_table_sizes(const File& archive, uint64_t index_offset, const TableSizes& sizes) {
  const uint64_t total = std::accumulate(sizes.begin(), sizes.end(), uint64_t{IndexHeader::WIDTH});
  if (!archive.contains(index_offset, total)) {
    throw archive_too_small();
  }
  for (size_t i = 0; i < sizes.size(); ++i) {
    // This limit also keeps row numbers within 32 bits, which loops over the tables rely on.
    if (sizes[i] > std::numeric_limits<uint32_t>::max()) {
      throw Failure("ERROR: The struct %zu table of data.arc takes 4 GiB or more", i + 1);
    }
  }
}

}  // namespace

ArchiveIndex load_archive_index(const File& archive, const ArchiveHeaders& headers) {
  const uint64_t index_offset = headers.archive.index_offset();
  const TableSizes sizes = table_sizes(headers.index);
  check_table_sizes(archive, index_offset, sizes);

  uint64_t position = index_offset + IndexHeader::WIDTH;
  // Each call starts where the last table ended, so the calls below must keep the order of the
  // tables in the file. TABLE_NUMBER counts from 1, hence the subtraction.
  const auto read_next = [&]<class Row>(Table<Row>& table) {
    table = Table<Row>(archive, position, std::get<Row::TABLE_NUMBER - 1>(sizes));
    position += table.byte_size();
  };

  ArchiveIndex index;
  index.headers = headers;
  read_next(index.struct1);
  read_next(index.struct2);
  read_next(index.struct3);
  read_next(index.struct4);
  read_next(index.struct5);
  read_next(index.struct6);
  read_next(index.struct7);
  read_next(index.struct8);
  read_next(index.struct9);
  read_next(index.struct10);
  return index;
}

}  // namespace korvath
