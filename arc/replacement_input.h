#pragma once

#include <string_view>

#include "platform/block.h"

namespace korvath {

// Reads a member's new content from the file in the current folder that is named like the last
// component of its path. The result holds at least one byte and less than 2 GiB.
Block load_replacement(std::string_view archive_path);

}  // namespace korvath
