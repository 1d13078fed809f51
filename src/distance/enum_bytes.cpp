// The step-by-step enumeration on byte rows for any GF(q), on the scratch
// rows of mata[0] (inner) and mata[-1] (outer). Every coefficient is formed
// afresh from the row one level up: new[i] := old[i] + row[i] * c.
#include "core/field.h"
#include "core/infset.h"
#include "distance/dist_int.h"
#include "distance/enumerate.h"

namespace kodra {
namespace {

// Lists combinations of the rows of mata(s) over GF(q) and passes their words to the minimum
// update or, in count mode, to the counting filter. Each depth adds one scaled row to the partial
// sum one depth up, so row 0 must be ready before depth 1 runs. The outer walk puts its sum in row
// 0 of mata(0), and the inner walk adds combinations of the first k[s] rows to it. A nonzero
// infsettv.found unwinds both recursions.
int columns() { return mata(1).n; }

void form_bytes(uint8_t* next, const uint8_t* prev, const uint8_t* row, int c) {
  const int n = columns();
  for (int i = 1; i <= n; ++i) {
    next[i] = static_cast<uint8_t>(gf_add[prev[i]][gf_mul[row[i]][c]]);
  }
}

void outer_step_to_base(int d, int r, int c, int s) {
  qmat& outer = mata(-1);
  form_bytes(outer.a[d], outer.a[d - 1], mata(s).a[r], c);
  const int n = columns();
  // The sum also stays in outer row d, because deeper outer steps build on it after row 0 has been
  // overwritten.
  uint8_t* base = mata(0).a[0];
  const uint8_t* word = outer.a[d];
  for (int i = 1; i <= n; ++i) base[i] = word[i];
}

void count_bytes(const uint8_t* word, int s) {
  const int n = columns();
  const int v = byte_weight(word, n);
  if (!weight_is_counted(v)) return;
  if (row_new_for_infsets(s, word)) record_counted_bytes(word, n, v);
}

}  // namespace

void gfq_step_min(int d, int r, int c, int s) {
  qmat& inner = mata(0);
  form_bytes(inner.a[d], inner.a[d - 1], mata(s).a[r], c);
  note_min_weight(byte_weight(inner.a[d], columns()));
}

void gfq_step_count(const uint8_t* prev, uint8_t* next, const uint8_t* row, int c, int s) {
  form_bytes(next, prev, row, c);
  count_bytes(next, s);
}

void gfq_step_count_v0(int d, int r, int c, int s) {
  qmat& inner = mata(0);
  gfq_step_count(inner.a[d - 1], inner.a[d], mata(s).a[r], c, s);
}

void gfq_step_min_outer(int d, int r, int c, int s) {
  outer_step_to_base(d, r, c, s);
  note_min_weight(byte_weight(mata(0).a[0], columns()));
}

void gfq_step_count_outer(int d, int r, int c, int s, int f) {
  outer_step_to_base(d, r, c, s);
  // An outer sum with f other than 1 is a scalar multiple of one met with f == 1, so it is not
  // counted again. Its base is formed all the same, since the inner walk adds to it.
  if (f != 1) return;
  count_bytes(mata(0).a[0], s);
}

void gfq_enum_inner(int d, int r0, int s) {
  if (infsettv.found) return;
  const int q = mata(1).q;
  // Fixing the first coefficient at 1 meets one word of each set of scalar multiples. For q = 3,
  // two rows and lcv 2 the walk gives r1, r1 + r2, r1 + 2 r2 and r2, which is (9 - 1) / 2 = 4
  // words.
  const int last_coef = d == 1 ? 1 : q - 1;
  qmat& inner = mata(0);
  for (int r = r0; r <= infsettv.k[s]; ++r) {
    for (int c = 1; c <= last_coef; ++c) {
      if (infsettv.countmode) gfq_step_count(inner.a[d - 1], inner.a[d], mata(s).a[r], c, s);
      else gfq_step_min(d, r, c, s);
      if (d < infsettv.lcv[s]) gfq_enum_inner(d + 1, r + 1, s);
      if (infsettv.found) return;
    }
  }
}

void gfq_enum_outer(int d, int r0, int s, int f) {
  const int q = mata(1).q;
  const int outer_rows = infsettv.k[1] - infsettv.k[s];
  for (int r = r0; r <= infsettv.k[1]; ++r) {
    for (int c = 1; c <= q - 1; ++c) {
      if (d == 1) f = c;
      if (infsettv.countmode) gfq_step_count_outer(d, r, c, s, f);
      else gfq_step_min_outer(d, r, c, s);
      if (infsettv.found) return;
      // This must come before the deeper outer step, which replaces the base in row 0.
      gfq_enum_inner(1, 1, s);
      if (d < outer_rows) gfq_enum_outer_guard(d + 1, r + 1, s, f);
      if (infsettv.found) return;
    }
  }
}

void gfq_enum_outer_guard(int d, int r, int s, int f) {
  if (!infsettv.found) gfq_enum_outer(d, r, s, f);
}

}  // namespace kodra
