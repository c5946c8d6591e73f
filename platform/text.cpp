/*
 * Builds strings in two passes of `vsnprintf`, one to measure and one to fill.
 */
#include "platform/text.h"

#include <algorithm>
#include <cstdio>

namespace korvath {

std::string format_text(const char* format, ...) {
  std::va_list arguments;
  va_start(arguments, format);
  std::string text = vformat_text(format, arguments);
  va_end(arguments);
  return text;
}

std::string vformat_text(const char* format, std::va_list arguments) {
  // One pass uses up a `va_list`, so the measuring pass gets a copy.
  std::va_list measured;
  va_copy(measured, arguments);
  const int length = std::vsnprintf(nullptr, 0, format, measured);
  va_end(measured);

  // A format error gives a negative length and so an empty string.
  std::string text(static_cast<size_t>(std::max(length, 0)), '\0');
  std::vsnprintf(text.data(), text.size() + 1, format, arguments);
  return text;
}

}  // namespace korvath
