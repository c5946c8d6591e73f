#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/block.h"
#include "platform/file.h"

namespace korvath {

// Creates or empties the file at `path`, lets `fill` write it, and closes it. Every output goes
// through here. Gives false, with nothing changed, when the file cannot be opened or is the archive
// or the structs cache. A failure after that removes the partial file and is thrown on.
[[nodiscard]] bool write_output(const File& archive, const std::string& path,
                                const std::function<void(File&)>& fill);

// The one block through which every raw copy of a run goes.
Block allocate_copy_buffer();

// Writes the archive's `count` bytes at `position` as the output `path`, or throws.
void write_raw_output(const File& archive, Block& copy_buffer, uint64_t position, uint32_t count,
                      const std::string& path);

}  // namespace korvath
