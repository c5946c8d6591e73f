/*
 * Finds the row for a path by hashing it and scanning a table for the same hash and length. The
 * path's prefix alone decides which table is searched, and there is no second try in the other. A
 * file match is given as its Struct9 row, while a stream match is followed on to Struct4.
 */
#include "arc/path_lookup.h"

#include <string_view>

#include "arc/path_hash.h"
#include "platform/console.h"

namespace korvath {
namespace {

constexpr std::string_view STREAM_PREFIX = "stream:/";

bool is_stream_path(std::string_view path) {
  // The bare prefix, 8 characters long, names no stream and is looked up as a file.
  return path.size() > STREAM_PREFIX.size() && path.starts_with(STREAM_PREFIX);
}

// The archive holds no path text: a path is known by its hash and its length alone.
template <class Row>
std::optional<uint32_t> find_path(const Table<Row>& paths, uint32_t hash, size_t path_length) {
  // The scan goes from row 0 and stops at the first match, so of two rows with equal hash and
  // length the lower one wins.
  for (uint32_t number = 0; number < paths.row_count(); ++number) {
    const Row row = paths.row(number);
    if (row.hash() == hash && row.path_length() == path_length) {
      print_line("Found file at struct %u entry %08x!", Row::TABLE_NUMBER, number);
      return number;
    }
  }
  return std::nullopt;
}

std::optional<PathMatch> lookup_file_path(const ArchiveIndex& index, uint32_t hash,
                                          size_t path_length) {
  const std::optional<uint32_t> struct9_index = find_path(index.struct9, hash, path_length);
  if (!struct9_index) {
    return std::nullopt;
  }
  return PathMatch{PathMatch::Kind::File, *struct9_index};
}

std::optional<PathMatch> lookup_stream_path(const ArchiveIndex& index, uint32_t hash,
                                            size_t path_length) {
  const std::optional<uint32_t> struct2_index = find_path(index.struct2, hash, path_length);
  if (!struct2_index) {
    return std::nullopt;
  }
  const Struct2 path = index.struct2.row(*struct2_index);
  if (path.file_count() != 0) {
    print_line("Num files seems to be %08x, only writing the first", path.file_count());
  }
  // Struct2 leads to one row of Struct3, and that row to Struct4. Further files of the same path
  // are not visited.
  const uint32_t struct4_index = index.struct3.row(path.struct3_index()).struct4_index();
  print_line("Writing struct 4 entry %08x", struct4_index);
  return PathMatch{PathMatch::Kind::Stream, struct4_index};
}

}  // namespace

std::optional<PathMatch> lookup_member(const ArchiveIndex& index, const std::string& archive_path) {
  print_line("Looking for %s", archive_path.c_str());
  // The path is hashed just as it was typed, so a different case or slash gives another hash and
  // usually no match.
  const uint32_t hash = path_crc32(archive_path);
  print_line("Seaching for file CRC32 %08x", hash);

  if (is_stream_path(archive_path)) {
    print_line("Stream file, looking in lower structs");
    return lookup_stream_path(index, hash, archive_path.size());
  }
  print_line("Non-stream file, looking in upper structs");
  return lookup_file_path(index, hash, archive_path.size());
}

}  // namespace korvath
