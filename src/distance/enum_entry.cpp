// Entry routines of the enumeration: they clear the base rows and choose the
// field's form (bit-sliced while word_packing is set, else byte rows) and the
// fast kernel or the step routines.
#include "core/infset.h"
#include "core/shared_state.h"
#include "distance/dist_int.h"
#include "distance/enumerate.h"

namespace kodra {
namespace {

// Turns a request for one information set into one or two walks. When k[s] equals k[1], an inner
// walk over the set's rows is enough; otherwise an outer walk over rows k[s] + 1 to k[1] follows.
// The by_field entries start a single walk at a given depth and row. Base rows are cleared before
// each walk or pair of walks, even if found is already set, and packed mode with q outside 2 to 4
// returns without listing anything.
bool packed_field(int q) { return q >= 2 && q <= 4; }

bool use_fast() { return enum_fast_kernel && fast_kernel_available(); }

void packed_inner(int q, int d, int r, int s) {
  if (use_fast()) {
    fast_packed_enumerate(q, enum_kind::inner, d, r, s);
  } else if (q == 2) {
    gf2_enum_inner(d, r, s);
  } else if (q == 3) {
    gf3_enum_inner(d, r, s);
  } else {
    // This branch takes every remaining q as 4, so callers must have passed packed_field first.
    gf4_enum_inner(d, r, s);
  }
}

void packed_outer(int q, int d, int r, int s) {
  if (use_fast()) {
    fast_packed_enumerate(q, enum_kind::outer, d, r, s);
  } else if (q == 2) {
    gf2_enum_outer(d, r, s);
  } else if (q == 3) {
    gf3_enum_outer(d, r, s, 1);
  } else {
    gf4_enum_outer(d, r, s, 1);
  }
}

// The byte rows of the scratch matrices get the code's length.
void shape_byte_scratch(bool outer) {
  mata(0).n = mata(1).n;
  if (outer) mata(-1).n = mata(1).n;
}

}  // namespace

void enum_infset(int s) {
  // The byte walk takes single rows before it compares its depth with lcv[s], so a limit of 0 has
  // to be stopped here.
  if (infsettv.lcv[s] == 0) return;
  if (infsettv.k[s] == infsettv.k[1]) enum_full_infset(s);
  else enum_partial_infset(s);
}

void enum_full_infset(int s) {
  if (word_packing == 0) {
    shape_byte_scratch(false);
    clear_byte_base_rows();
    if (infsettv.found) return;
    if (use_fast()) fast_bytes_enumerate(enum_kind::inner, 1, 1, s);
    else gfq_enum_inner(1, 1, s);
    return;
  }
  const int q = mata(1).q;
  if (!packed_field(q)) return;
  clear_packed_base_rows(q);
  if (infsettv.found) return;
  packed_inner(q, 1, 1, s);
}

void enum_partial_infset(int s) {
  if (word_packing == 0) {
    shape_byte_scratch(true);
    clear_byte_base_rows();
    if (infsettv.found) return;
    if (use_fast()) {
      fast_bytes_enumerate(enum_kind::partial, 1, 1, s);
      return;
    }
    // The inner walk needs the cleared base, so it runs before the outer walk fills row 0.
    gfq_enum_inner(1, 1, s);
    // For q = 3, k[s] = lcv[s] = 3 and k[1] = 5, the inner walk lists 13 words. The outer walk
    // forms 8 bases with 13 inner words each, and count mode considers 4 of the bases themselves:
    // 13 + 104 + 4 = 121 = (243 - 1) / 2.
    if (infsettv.found == 0) gfq_enum_outer(1, infsettv.k[s] + 1, s, 1);
    return;
  }
  const int q = mata(1).q;
  if (!packed_field(q)) return;
  clear_packed_base_rows(q);
  if (infsettv.found) return;
  if (use_fast()) {
    fast_packed_enumerate(q, enum_kind::partial, 1, 1, s);
    return;
  }
  packed_inner(q, 1, 1, s);
  if (infsettv.found == 0) packed_outer(q, 1, infsettv.k[s] + 1, s);
}

// The byte walk builds on scratch row d - 1, so a start above depth 1 needs a valid partial sum
// there.
void enum_inner_by_field(int d, int r, int s) {
  if (word_packing == 0) {
    clear_byte_base_rows();
    if (infsettv.found) return;
    if (use_fast()) fast_bytes_enumerate(enum_kind::inner, d, r, s);
    else gfq_enum_inner(d, r, s);
    return;
  }
  const int q = mata(1).q;
  if (!packed_field(q)) return;
  clear_packed_base_rows(q);
  if (infsettv.found) return;
  packed_inner(q, d, r, s);
}

void enum_outer_by_field(int d, int r, int s) {
  if (word_packing == 0) {
    clear_byte_base_rows();
    if (infsettv.found) return;
    if (use_fast()) fast_bytes_enumerate(enum_kind::outer, d, r, s);
    else gfq_enum_outer(d, r, s, 1);
    return;
  }
  const int q = mata(1).q;
  if (!packed_field(q)) return;
  clear_packed_base_rows(q);
  if (infsettv.found) return;
  packed_outer(q, d, r, s);
}

}  // namespace kodra
