#pragma once

#include <span>

namespace korvath {

// One whole run in the current folder. `command_line` begins with the program's name. Every
// outcome is told on standard output, and nothing is held afterwards.
void run(std::span<const char* const> command_line);

}  // namespace korvath
