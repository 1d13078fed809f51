// The callers' walk over the blocks of a matrix text file: skip to each '?'
// and read the block after it.
#pragma once

#include <cstdio>

#include "core/records.h"

namespace kodra {

// Reads up to and including the next '?' of f; false when the file ends
// first.
bool skip_to_next_block(std::FILE* f);

// Skips to the next '?' and reads the block after it with read_qmat (which
// sets k and the label and switches the field tables); false at the end of
// the file. The ordinal field is left to the caller.
bool read_next_qmat(std::FILE* f, qmat& record);

}  // namespace kodra
