#pragma once

#include <csignal>

namespace korvath {

// While one lives, every signal that can be blocked waits. One that arrived meanwhile takes its
// usual effect in the destructor, which may therefore end the process.
class SignalDelay {
 public:
  SignalDelay();
  SignalDelay(const SignalDelay&) = delete;
  SignalDelay& operator=(const SignalDelay&) = delete;
  ~SignalDelay();

 private:
  sigset_t previous_mask_{};
};

}  // namespace korvath
