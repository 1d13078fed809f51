/*
 * Walks a stream from one '?' mark to the next.
 */
#include "core/blocks.h"

#include "core/text_format.h"

namespace kodra {

bool skip_to_next_block(std::FILE* f) {
  // An int keeps byte 0xFF distinct from EOF.
  int ch;
  while ((ch = std::fgetc(f)) != EOF)
    if (ch == '?') return true;
  return false;
}

bool read_next_qmat(std::FILE* f, qmat& record) {
  if (!skip_to_next_block(f)) return false;
  read_qmat(f, record);
  return true;
}

}  // namespace kodra
