// Matrix blocks through the system's reader, for tests that check what a
// writer produced or what the reader took from a text.
#pragma once

#include <string>
#include <vector>

#include "core/records.h"

namespace kodra {

// The callers' loop of the reader over a whole text: skips to each '?' and
// reads the block after it with read_qmat.
std::vector<qmat> read_qmat_blocks(const std::string& text);

// Entries 1..m x 1..n of `c` as rows of ints, both indices from 0.
std::vector<std::vector<int>> qmat_entries(const qmat& c);

}  // namespace kodra
