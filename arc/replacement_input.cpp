/*
 * Takes the member's path, opens the matching file, refuses an empty or oversized one before
 * asking for any memory, and hands the filled block to the caller.
 */
#include "arc/replacement_input.h"

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <utility>

#include "arc/file_names.h"
#include "platform/failure.h"
#include "platform/file.h"

namespace korvath {

Block load_replacement(std::string_view archive_path) {
  const std::string name = member_file_name(archive_path);
  const std::optional<File> input = File::open(name, File::Mode::Read);
  if (!input) {
    throw Failure("ERROR: Unable to open \"%s\" to replace!", name.c_str());
  }
  const uint64_t replacement_size = input->size();
  if (replacement_size == 0) {
    throw Failure("ERROR: \"%s\" appears to be empty, abort", name.c_str());
  }
  // The largest size let through is 2147483647, so the cast to `int32_t` in the message below
  // keeps its value.
  if (replacement_size > std::numeric_limits<int32_t>::max()) {
    throw Failure("ERROR: \"%s\" is too large, a replacement must be under 2 GiB", name.c_str());
  }
  std::optional<Block> replacement_data = Block::allocate(replacement_size);
  if (!replacement_data) {
    throw Failure("ERROR: unable to allocate %i bytes!", static_cast<int32_t>(replacement_size));
  }
  // Throws if the file has shrunk since it was opened.
  input->read_at(0, replacement_data->bytes());
  return std::move(*replacement_data);
}

}  // namespace korvath
