/*
 * Keeps the mask found on entry and puts it back, so delays can nest.
 */
#include "platform/signal_delay.h"

namespace korvath {

SignalDelay::SignalDelay() {
  sigset_t all{};
  ::sigfillset(&all);
  ::sigprocmask(SIG_BLOCK, &all, &previous_mask_);
}

SignalDelay::~SignalDelay() {
  ::sigprocmask(SIG_SETMASK, &previous_mask_, nullptr);
}

}  // namespace korvath
