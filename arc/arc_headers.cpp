/*
 * Opens the archive and vets its two headers before anything else trusts their numbers. The first
 * header gives the position of the second, so they are read and checked in that order, and only a
 * pair that passes both is returned.
 */
#include "arc/arc_headers.h"

#include <optional>
#include <utility>

#include "arc/file_names.h"
#include "arc/offsets.h"
#include "platform/console.h"

namespace korvath {
namespace {

// A position past the end of the file passes: only one that no file can have is refused.
void confirm_position(std::optional<uint64_t> position) {
  // An absent position is a sum that did not fit in 64 bits.
  if (!position || *position > File::MAX_POSITION) {
    throw archive_too_small();
  }
}

}  // namespace

File open_archive() {
  std::optional<File> archive = File::open(ARCHIVE_NAME, File::Mode::Read);
  if (!archive) {
    throw Failure("No data.arc in current directory!");
  }
  return std::move(*archive);
}

void reopen_archive_for_update(File& archive) {
  // The identity is taken before the handle is dropped, as it is needed to tell whether the name
  // still leads to the same file.
  const FileId id = archive.id();
  archive = File();
  std::optional<File> reopened = File::open(ARCHIVE_NAME, File::Mode::Update);
  if (!reopened || reopened->id() != id) {
    throw Failure("Unable to open data.arc for writing!");
  }
  archive = std::move(*reopened);
}

ArchiveHeaders check_archive_headers(const File& archive) {
  print_line("Checking data.arc");
  ArchiveHeaders headers;

  archive.read_up_to(0, headers.archive.bytes);
  const uint64_t index_offset = headers.archive.index_offset();
  // An empty file leaves the header all zeros, so its size reads 0 instead of 56 and is refused
  // here.
  if (headers.archive.header_size() != ArchiveHeader::WIDTH || index_offset == 0) {
    throw Failure("data.arc header 1 incorrect!");
  }
  confirm_position(index_offset);

  archive.read_up_to(index_offset, headers.index.bytes);
  if (headers.index.index_size() == 0) {
    throw Failure("data.arc header 2 size missing!");
  }
  confirm_position(add_offsets({index_offset, headers.index.index_size()}));
  return headers;
}

Failure archive_too_small() {
  return Failure("data.arc seems to be too small!");
}

}  // namespace korvath
