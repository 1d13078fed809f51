// The check every run that reads codes makes before it does any field
// arithmetic on a block.
//
// The reader lets comma-form entries up to 64 through whatever q the block
// names, so a block may carry entries that are no elements of its field;
// the field tables hold nothing defined for them.
#pragma once

#include "core/records.h"

namespace kodra {

// 1 when every entry 1..m x 1..n of `code` lies in 0..q-1.
bool entries_in_field(const qmat& code);

// The check of one code block of a run: true when the block may be
// processed. Otherwise the console gets " Code %d has an entry outside
// 0..%d and is skipped\n" with `ordinal` and q - 1, and the caller skips the
// block without counting it.
bool code_block_usable(const qmat& code, int ordinal);

}  // namespace kodra
