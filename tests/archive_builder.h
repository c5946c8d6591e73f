#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// Makes archives for the tests. It shares no code with the tool, so that a wrong offset there
// cannot cancel out. The rows are public: a test builds a sound archive, then damages it.

namespace korvath::testing {

inline constexpr uint64_t MIB = uint64_t{1} << 20;
inline constexpr uint64_t GIB = uint64_t{1} << 30;

std::string hex(uint64_t value, int digits = 8);
std::string little_endian(uint64_t value, size_t width);
std::string zstd_frame(std::string_view plain, int level = 3);

// Bytes that do not compress; the same for the same seed.
std::string noise(size_t size, unsigned seed = 1);

std::string read_file(const std::filesystem::path& path);
void write_file(const std::filesystem::path& path, std::string_view bytes);

class ArchiveBuilder {
 public:
  static constexpr uint32_t ZSTD = 0x03000000;
  static constexpr uint32_t TABLE2 = 0x08000000;

  struct PathKey {
    uint32_t hash;
    size_t length;
  };
  struct StreamPath {
    PathKey key;
    uint32_t struct3_index;
    uint32_t file_count;
  };
  struct StreamRow {
    uint32_t size;
    uint64_t offset;
  };
  struct Group {
    uint64_t base_offset;
    uint32_t table2_group;
  };
  struct FilePath {
    PathKey key;
    uint32_t struct6_index;
    uint32_t struct10_index;
  };
  struct FileRow {
    uint32_t offset_units;
    uint32_t stored_size;
    uint32_t plain_size;
    uint32_t flags;
  };

  std::vector<StreamPath> struct2;
  std::vector<uint32_t> struct3;
  std::vector<StreamRow> struct4;
  std::vector<uint32_t> struct6 = {1};
  std::vector<Group> struct7 = {{0x40, 0}, {0, 0}};  // Table 2's members, then the others
  std::vector<FilePath> struct9;
  std::vector<FileRow> table1;
  std::vector<FileRow> table2;

  // Members are laid one after another from 0x40 bytes past `data_base_offset`.
  explicit ArchiveBuilder(uint64_t index_offset = 0x100, uint64_t data_base_offset = 0x1000);

  // Each adds a row to Table 1, and a path that leads to it.
  void add_file(std::string_view path, std::string_view content);
  void add_zstd_file(std::string_view path, std::string_view content);
  void add_row(std::string_view path, FileRow row);
  void add_table1_link(std::string_view path, uint32_t struct9_index);
  void add_table2_link(std::string_view path, uint32_t table2_index);

  // Adds a row to Table 2. `flags` says whether the content is compressed.
  void add_table2_member(std::string_view content, uint32_t flags = 0);

  // Adds a path alone.
  void add_path(std::string_view path, uint32_t struct10_index);

  void add_stream(std::string_view path, std::string_view content);

  // Lays bytes at any position, over whatever was laid there before.
  void put(uint64_t position, std::string_view bytes);

  std::string struct4_bytes() const;
  std::string struct10_bytes() const;
  std::string index_bytes() const;

  // The whole archive, in memory or as a sparse file.
  std::string bytes() const;
  void write(const std::filesystem::path& path) const;

 private:
  struct Piece {
    uint64_t position;
    std::string bytes;
  };

  uint64_t append_data(std::string_view bytes);
  FileRow store(std::string_view content, uint32_t flags, const Group& group);
  void lay_out(const std::function<void(uint64_t, std::string_view)>& lay) const;

  uint64_t index_offset_;
  uint64_t data_base_offset_;
  uint64_t data_end_;
  std::vector<Piece> data_;
};

}  // namespace korvath::testing
