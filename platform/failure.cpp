/*
 * Formats the whole line at construction, so `what` only hands out stored text.
 */
#include "platform/failure.h"

#include <cstdarg>

#include "platform/text.h"

namespace korvath {

Failure::Failure(const char* format, ...) {
  std::va_list arguments;
  va_start(arguments, format);
  line_ = vformat_text(format, arguments);
  va_end(arguments);
}

}  // namespace korvath
