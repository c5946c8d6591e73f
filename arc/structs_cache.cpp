/*
 * Loads both tables from one file that holds the rows of `struct4` followed directly by those of
 * `struct10`. If the file is missing, the tables in `index` are written out first and then read
 * back like any other cache. There is no header to go by, so the length tells whether the file
 * fits `index`.
 */
#include "arc/structs_cache.h"

#include <cstdint>
#include <limits>
#include <optional>
#include <utility>

#include "arc/file_names.h"
#include "platform/console.h"
#include "platform/failure.h"
#include "platform/file.h"
#include "platform/signal_delay.h"

namespace korvath {
namespace {

void create_cache(const ArchiveIndex& index) {
  print_line("No structs file, creating one");
  const SignalDelay signal_delay;  // A short cache would stop every later replacement.
  // Declared after `signal_delay`, so the file is closed before waiting signals are let through.
  std::optional<File> file = File::open(STRUCTS_CACHE_NAME, File::Mode::CreateNew);
  if (!file) {
    throw Failure("Unable to open structs file for writing!");
  }
  try {
    file->write(index.struct4.bytes());
    file->write(index.struct10.bytes());
  } catch (const Failure&) {
    return;  // The file is short, which the test of its length reports, now and in later runs.
  }
  file->close();
}

File open_cache(const ArchiveIndex& index) {
  std::optional<File> file = File::open(STRUCTS_CACHE_NAME, File::Mode::Read);
  if (!file) {
    create_cache(index);
    file = File::open(STRUCTS_CACHE_NAME, File::Mode::Read);
  }
  if (!file) {
    throw Failure("Still no structs file, abort");
  }
  return std::move(*file);
}

}  // namespace

StructsCache load_structs_cache(const ArchiveIndex& index) {
  const File file = open_cache(index);
  const uint64_t struct4_size = index.struct4.byte_size();
  const uint64_t struct10_size = index.struct10.byte_size();
  // With 3 rows of 16 bytes in `struct4` and 2 in `struct10`, the file must hold 48 + 32 = 80
  // bytes, and the second table is read from offset 48.
  if (file.size() != struct4_size + struct10_size ||
      file.size() > std::numeric_limits<uint32_t>::max()) {
    throw Failure("Structs file size unexpected, abort");
  }
  StructsCache cache = {
      .cached_struct4 = {file, 0, struct4_size},
      .cached_struct10 = {file, struct4_size, struct10_size},
  };
  print_line("Read in structs file");
  return cache;
}

}  // namespace korvath
