/*
 * Screens a block against its own q, stopping at the first bad entry.
 */
#include "core/code_check.h"

#include <cstdio>

namespace kodra {

bool entries_in_field(const qmat& code) {
  for (int32_t i = 1; i <= code.m; ++i) {
    const uint8_t* row = code.a[i];
    // Entries are unsigned, so the upper bound suffices: with q = 4, 3 passes, 4 fails.
    for (int32_t j = 1; j <= code.n; ++j)
      if (row[j] >= code.q) return false;
  }
  return true;
}

bool code_block_usable(const qmat& code, int ordinal) {
  if (entries_in_field(code)) return true;
  std::printf(" Code %d has an entry outside 0..%d and is skipped\n", ordinal, code.q - 1);
  return false;
}

}  // namespace kodra
