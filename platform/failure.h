#pragma once

#include <concepts>
#include <exception>
#include <new>
#include <string>

#include "platform/console.h"

namespace korvath {

// The one exception of the tool. It carries the line that tells the user what went wrong.
class Failure : public std::exception {
 public:
  [[gnu::format(printf, 2, 3)]] explicit Failure(const char* format, ...);

  const char* what() const noexcept override { return line_.c_str(); }

 private:
  std::string line_;
};

// Runs `step`. A failure ends the step and is printed; the caller goes on either way.
void attempt(const std::invocable auto& step) {
  try {
    step();
  } catch (const Failure& failure) {
    print_line("%s", failure.what());
  } catch (const std::bad_alloc&) {
    print_line("ERROR: Out of memory");
  }
}

}  // namespace korvath
