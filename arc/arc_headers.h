#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "arc/little_endian.h"
#include "platform/failure.h"
#include "platform/file.h"

namespace korvath {

// The first bytes of the archive.
struct ArchiveHeader {
  static constexpr size_t WIDTH = 56;
  std::array<std::byte, WIDTH> bytes{};

  uint64_t header_size() const { return load_u64<0x08>(std::span(bytes)); }
  uint64_t data_base_offset() const { return load_u64<0x10>(std::span(bytes)); }
  uint64_t index_offset() const { return load_u64<0x20>(std::span(bytes)); }
};

// The bytes at `index_offset`: the row counts of the tables that follow them.
struct IndexHeader {
  static constexpr size_t WIDTH = 104;
  std::array<std::byte, WIDTH> bytes{};

  uint32_t index_size() const { return load_u32<0x00>(std::span(bytes)); }
  uint32_t struct6_count() const { return load_u32<0x04>(std::span(bytes)); }
  uint32_t struct7_count_1() const { return load_u32<0x08>(std::span(bytes)); }
  uint32_t struct9_count() const { return load_u32<0x0C>(std::span(bytes)); }
  uint32_t table1_count() const { return load_u32<0x10>(std::span(bytes)); }
  uint32_t struct8_count() const { return load_u32<0x18>(std::span(bytes)); }
  uint32_t struct7_count_2() const { return load_u32<0x20>(std::span(bytes)); }
  uint32_t table2_count() const { return load_u32<0x24>(std::span(bytes)); }
  uint32_t struct1_count() const { return load_u32<0x38>(std::span(bytes)); }
  uint32_t struct3_count() const { return load_u32<0x3C>(std::span(bytes)); }
  uint32_t struct4_count() const { return load_u32<0x40>(std::span(bytes)); }
};

struct ArchiveHeaders {
  ArchiveHeader archive;
  IndexHeader index;
};

// Opens the archive of the current folder for reading.
File open_archive();

// Closes `archive` and opens it again, for reading and writing. Another file that has taken its
// name since is refused: the index does not describe it.
void reopen_archive_for_update(File& archive);

// Reads both headers and refuses those that cannot be an archive's. Bytes that the file lacks
// count as zeros.
ArchiveHeaders check_archive_headers(const File& archive);

// The refusal of an archive that cannot hold the index its headers describe.
Failure archive_too_small();

}  // namespace korvath
