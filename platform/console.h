#pragma once

namespace korvath {

// Call once, before any file is opened. From then on neither a closed or broken standard output
// nor a file size limit can kill the process, and no file is given a standard descriptor.
void prepare_console();

// Prints one line on standard output, at once. A line that cannot be delivered is dropped.
[[gnu::format(printf, 1, 2)]] void print_line(const char* format, ...);

}  // namespace korvath
