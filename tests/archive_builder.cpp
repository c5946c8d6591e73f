/*
 * Keeps an archive as rows and pieces of data, and turns them into bytes on demand. The add
 * functions fill the row vectors and pass content through store() to append_data(), which places
 * it at data_end_ and moves that on. Rows are encoded when lay_out() runs, so a row changed after
 * it was added counts as changed. lay_out() hands the header, the index and the pieces to a
 * callback, which is where bytes() and write() differ.
 */
#include "tests/archive_builder.h"

#include <zstd.h>

#include <algorithm>
#include <fstream>
#include <iomanip>
#include <random>
#include <sstream>
#include <stdexcept>

namespace korvath::testing {
namespace {

std::string u32(uint64_t value) {
  return little_endian(value, 4);
}

std::string u64(uint64_t value) {
  return little_endian(value, 8);
}

// Not zeros, so that it shows when the tool reads such bytes or fails to keep them.
std::string unknown(size_t count) {
  std::string bytes(count, '\xA5');
  return bytes;
}

uint32_t count_of(const auto& container) {
  return static_cast<uint32_t>(container.size());
}

std::string join(const auto& rows, const auto& bytes_of_row) {
  std::string bytes;
  for (const auto& row : rows) {
    bytes += bytes_of_row(row);
  }
  return bytes;
}

// Works out the CRC-32 with the reflected polynomial, one bit at a time. The cast to uint8_t keeps
// a byte such as 0xFF from spreading its sign into the upper bits.
ArchiveBuilder::PathKey key_of(std::string_view path) {
  uint32_t crc = 0xFFFFFFFF;
  for (const char byte : path) {
    crc ^= static_cast<uint8_t>(byte);
    for (int bit = 0; bit < 8; ++bit) {
      crc = crc % 2 == 1 ? (crc / 2) ^ 0xEDB88320 : crc / 2;
    }
  }
  return {~crc, path.size()};
}

std::string key_bytes(const ArchiveBuilder::PathKey& key) {
  return u32(key.hash) + little_endian(key.length, 1);
}

std::ofstream create_file(const std::filesystem::path& path) {
  std::ofstream file(path, std::ios::binary);
  // A failed open has already set failbit, so setting the mask throws here and not at the first
  // write.
  file.exceptions(std::ios::failbit | std::ios::badbit);
  return file;
}

}  // namespace

std::string hex(uint64_t value, int digits) {
  std::ostringstream text;
  text << std::hex << std::setfill('0') << std::setw(digits) << value;
  return text.str();
}

// Small values are padded with zeros and bytes beyond `width` are dropped: 0x010203 in 3 bytes
// gives 03 02 01, and 256 in 1 byte gives 00.
std::string little_endian(uint64_t value, size_t width) {
  std::string bytes;
  for (; bytes.size() < width; value /= 256) {
    bytes += static_cast<char>(value % 256);
  }
  return bytes;
}

std::string zstd_frame(std::string_view plain, int level) {
  // The bound is the worst case for this much input, so the frame has room; the length returned
  // then trims the string.
  std::string frame(ZSTD_compressBound(plain.size()), '\0');
  frame.resize(ZSTD_compress(frame.data(), frame.size(), plain.data(), plain.size(), level));
  return frame;
}

std::string noise(size_t size, unsigned seed) {
  std::minstd_rand random(seed);
  std::string bytes(size, '\0');
  std::generate(bytes.begin(), bytes.end(), [&] { return static_cast<char>(random() >> 8); });
  return bytes;
}

std::string read_file(const std::filesystem::path& path) {
  std::string bytes(std::filesystem::file_size(path), '\0');
  std::ifstream file(path, std::ios::binary);
  file.exceptions(std::ios::failbit | std::ios::badbit);
  file.read(bytes.data(), std::ssize(bytes));
  return bytes;
}

void write_file(const std::filesystem::path& path, std::string_view bytes) {
  // The flush makes a failed write throw here. Left to the destructor, the error would be lost.
  create_file(path) << bytes << std::flush;
}

ArchiveBuilder::ArchiveBuilder(uint64_t index_offset, uint64_t data_base_offset)
    : index_offset_(index_offset),
      data_base_offset_(data_base_offset),
      data_end_(data_base_offset + 0x40) {}

void ArchiveBuilder::add_file(std::string_view path, std::string_view content) {
  add_row(path, store(content, 0, struct7[1]));
}

void ArchiveBuilder::add_zstd_file(std::string_view path, std::string_view content) {
  add_row(path, store(content, ZSTD, struct7[1]));
}

void ArchiveBuilder::add_row(std::string_view path, FileRow row) {
  // The path comes first, while the count of Table 1 is still the index that the new row will get.
  add_path(path, count_of(table1));
  table1.push_back(row);
}

// The stored size of 0 and the struct9 index in place of flags make this row a link. at() throws
// unless the target's path leads to a row already in Table 1.
void ArchiveBuilder::add_table1_link(std::string_view path, uint32_t struct9_index) {
  const FileRow target = table1.at(struct9.at(struct9_index).struct10_index);
  add_row(path, {0, 0, target.plain_size, struct9_index});
}

void ArchiveBuilder::add_table2_link(std::string_view path, uint32_t table2_index) {
  const FileRow target = table2.at(table2_index);
  // The low bits carry the index into Table 2, so the target's other flags must go: flags
  // 0x08000077 and index 1 give 0x08000001.
  const uint32_t flags = (target.flags & (ZSTD | TABLE2)) | table2_index;
  add_row(path, {0, target.stored_size, target.plain_size, flags});
}

void ArchiveBuilder::add_table2_member(std::string_view content, uint32_t flags) {
  table2.push_back(store(content, flags | TABLE2, struct7[0]));
}

void ArchiveBuilder::add_path(std::string_view path, uint32_t struct10_index) {
  struct9.push_back({key_of(path), 0, struct10_index});
}

void ArchiveBuilder::add_stream(std::string_view path, std::string_view content) {
  // Each count is taken before the row it refers to is added, so the path leads to the new struct3
  // row, and that one to the new struct4 row.
  struct2.push_back({key_of(path), count_of(struct3), 0});
  struct3.push_back(count_of(struct4));
  struct4.push_back({count_of(content), append_data(content)});
}

void ArchiveBuilder::put(uint64_t position, std::string_view bytes) {
  data_.push_back({position, std::string(bytes)});
}

std::string ArchiveBuilder::struct4_bytes() const {
  return join(struct4,
              [](const StreamRow& row) { return u32(row.size) + unknown(4) + u64(row.offset); });
}

std::string ArchiveBuilder::struct10_bytes() const {
  const auto bytes_of_row = [](const FileRow& row) {
    return u32(row.offset_units) + u32(row.stored_size) + u32(row.plain_size) + u32(row.flags);
  };
  // Table 2 follows Table 1 without a gap, so one index runs through both: after 4 rows of Table
  // 1, index 4 is the first of Table 2.
  return join(table1, bytes_of_row) + join(table2, bytes_of_row);
}

std::string ArchiveBuilder::index_bytes() const {
  const size_t struct8_count = struct9.size() + 1;

  std::string tables = unknown(8 * struct2.size());
  tables += join(struct2, [](const StreamPath& row) {
    return key_bytes(row.key) + little_endian(row.struct3_index, 3) + u32(row.file_count);
  });
  tables += join(struct3, u32);
  tables += struct4_bytes();
  tables += unknown(168);
  tables += join(struct6,
                 [](uint32_t group) { return unknown(5) + little_endian(group, 3) + unknown(44); });
  tables += join(struct7, [](const Group& row) {
    return u64(row.base_offset) + unknown(16) + u32(row.table2_group);
  });
  tables += unknown(8 * struct8_count);
  tables += join(struct9, [](const FilePath& row) {
    return key_bytes(row.key) + little_endian(row.struct6_index, 3) + unknown(24) +
           u32(row.struct10_index) + unknown(4);
  });
  tables += struct10_bytes();

  // The fields before the tables take up 104 bytes, padding included. A field added here must
  // change that number too.
  return u32(104 + tables.size()) + u32(struct6.size()) + u32(struct7.size() - 1) +
         u32(struct9.size()) + u32(table1.size()) + unknown(4) + u32(struct8_count) + unknown(4) +
         u32(1) + u32(table2.size()) + unknown(16) + u32(struct2.size()) + u32(struct3.size()) +
         u32(struct4.size()) + unknown(36) + tables;
}

std::string ArchiveBuilder::bytes() const {
  std::string archive;
  lay_out([&](uint64_t position, std::string_view bytes) {
    // Pieces can arrive in any order of position, so the string grows when needed and never
    // shrinks. Gaps are filled with zero bytes.
    archive.resize(std::max<size_t>(archive.size(), position + bytes.size()));
    archive.replace(position, bytes.size(), bytes);
  });
  return archive;
}

void ArchiveBuilder::write(const std::filesystem::path& path) const {
  std::ofstream file = create_file(path);
  lay_out([&](uint64_t position, std::string_view bytes) {
    // Seeking past the end leaves a hole, so a piece at 8 GiB need not cost 8 GiB of disk.
    file.seekp(static_cast<std::streamoff>(position)) << bytes;
  });
  file.close();
}

uint64_t ArchiveBuilder::append_data(std::string_view bytes) {
  // Rows store offsets in units of 4 bytes, so a member must start at a multiple of 4: an end of
  // 0x1046 becomes 0x1048.
  const uint64_t position = (data_end_ + 3) / 4 * 4;
  put(position, bytes);
  data_end_ = position + bytes.size();
  return position;
}

ArchiveBuilder::FileRow ArchiveBuilder::store(std::string_view content, uint32_t flags,
                                              const Group& group) {
  const std::string stored = (flags & ZSTD) == ZSTD ? zstd_frame(content) : std::string(content);
  // The offset counts from the data base plus the group's own base. By default the first member
  // lies at 0x1040, which is 0x40, or 16 units, for struct7[1], but 0 for struct7[0] with its base
  // of 0x40.
  const uint64_t offset = append_data(stored) - data_base_offset_ - group.base_offset;
  return {static_cast<uint32_t>(offset / 4), count_of(stored), count_of(content), flags};
}

void ArchiveBuilder::lay_out(const std::function<void(uint64_t, std::string_view)>& lay) const {
  const std::string header =
      unknown(8) + u64(56) + u64(data_base_offset_) + unknown(8) + u64(index_offset_) + unknown(16);
  const std::string index = index_bytes();
  // data_end_ covers what append_data() laid. Bytes that a test places with put() are not checked,
  // so they may overlap the index on purpose.
  if (index_offset_ < data_end_ && data_base_offset_ < index_offset_ + index.size()) {
    throw std::logic_error("the index and the members overlap: move one of them");
  }
  lay(0, header);
  lay(index_offset_, index);
  // The pieces come after the header and the index, so that put() can damage those as well.
  for (const auto& [position, bytes] : data_) {
    lay(position, bytes);
  }
}

}  // namespace korvath::testing
