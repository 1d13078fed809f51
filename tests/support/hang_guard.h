// A test that opens a FIFO must fail, not hang, when a regression blocks it
// in the open: the guard's alarm ends the test program after `seconds`.
#pragma once

#include <unistd.h>

namespace kodra {

struct hang_guard {
  explicit hang_guard(unsigned seconds) { alarm(seconds); }
  ~hang_guard() { alarm(0); }
  hang_guard(const hang_guard&) = delete;
  hang_guard& operator=(const hang_guard&) = delete;
};

}  // namespace kodra
