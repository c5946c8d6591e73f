/*
 * Guards and fills the files that the tool writes. An output is opened, compared with the archive
 * and the structs cache, and only then emptied and handed to its writer; raw copies pass through
 * one shared buffer.
 */
#include "arc/output_file.h"

#include <algorithm>
#include <optional>
#include <span>

#include "arc/file_names.h"
#include "platform/failure.h"

namespace korvath {
namespace {

constexpr size_t COPY_BUFFER_SIZE = size_t{16} << 20;

void copy_range(const File& source, File& destination, Block& copy_buffer, uint64_t position,
                size_t count) {
  // The buffer must not be empty, or the count would never fall. With 16 MiB, a range of 40 MiB
  // goes in steps of 16, 16 and 8.
  while (count > 0) {
    const std::span chunk = copy_buffer.bytes().first(std::min(count, copy_buffer.size()));
    source.read_at(position, chunk);
    destination.write(chunk);
    position += chunk.size();
    count -= chunk.size();
  }
}

}  // namespace

bool write_output(const File& archive, const std::string& path,
                  const std::function<void(File&)>& fill) {
  if (path == STRUCTS_CACHE_NAME) {
    return false;  // Even if there is no cache yet: the next replacement would take this for it.
  }
  const std::optional<FileId> structs_cache = find_file_id(STRUCTS_CACHE_NAME);
  std::optional<File> output = File::open(path, File::Mode::Write);
  // Identities are compared because another spelling or a link can lead to the same file. An
  // absent cache equals no output.
  if (!output || output->id() == archive.id() || output->id() == structs_cache) {
    return false;
  }
  output->truncate();
  try {
    fill(*output);
    // Closing stays inside the `try`, so that a failure to close also discards the file.
    output->close();
  } catch (...) {
    output->discard();
    throw;
  }
  return true;
}

Block allocate_copy_buffer() {
  return Block::allocate_for("the copy buffer", COPY_BUFFER_SIZE);
}

void write_raw_output(const File& archive, Block& copy_buffer, uint64_t position, uint32_t count,
                      const std::string& path) {
  const auto fill = [&](File& output) {
    copy_range(archive, output, copy_buffer, position, count);
  };
  if (!write_output(archive, path, fill)) {
    throw Failure("Failed writing file! Unable to open %s!", path.c_str());
  }
}

}  // namespace korvath
