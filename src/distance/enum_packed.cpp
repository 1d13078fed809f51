// The step-by-step enumeration on bit-sliced rows over GF(2), GF(3), GF(4),
// on the scratch rows of mataw[0] (inner) and mataw[-1] (outer).
//
// Coefficient reuse: over GF(3) coefficient 2 is formed by adding the row
// once more to the sum for coefficient 1, and over GF(4) coefficient 3 by
// adding it to the sum for coefficient 2 (omega + 1 = omega^2). Both rely on
// the step for the previous coefficient at the same depth and row coming
// just before; what runs in between writes only deeper rows.
#include "core/infset.h"
#include "core/shared_state.h"
#include "distance/dist_int.h"
#include "distance/enumerate.h"

namespace kodra {
namespace {

int words() { return mataw(1).n; }

// dst := src + c * row (c = 1; GF(3) c = 2 and GF(4) c = 3 add row to dst in
// place; GF(4) c = 2 forms src + omega row).
template <int Q>
void form_sum(uint64_t* da, uint64_t* db, const uint64_t* sa, const uint64_t* sb,
              const uint64_t* ra, const uint64_t* rb, int c) {
  const int w = words();
  if constexpr (Q == 2) {
    for (int i = 1; i <= w; ++i) da[i] = sa[i] ^ ra[i];
  } else if constexpr (Q == 3) {
    if (c == 1) gf3_add_words(sa, sb, ra, rb, da, db, w);
    else gf3_add_words(da, db, ra, rb, da, db, w);
  } else {
    if (c == 1) {
      for (int i = 1; i <= w; ++i) {
        da[i] = sa[i] ^ ra[i];
        db[i] = sb[i] ^ rb[i];
      }
    } else if (c == 2) {
      gf4_add_omega_words(sa, sb, ra, rb, da, db, w);
    } else {
      for (int i = 1; i <= w; ++i) {
        da[i] ^= ra[i];
        db[i] ^= rb[i];
      }
    }
  }
}

// Row d of the inner (e = 0) or outer (e = -1) scratch from row d-1.
template <int Q>
void form_step(int e, int d, int r, int c, int s) {
  wmat& p = mataw(e);
  const wmat& m = mataw(s);
  form_sum<Q>(p.a[d], p.b[d], p.a[d - 1], p.b[d - 1], m.a[r], m.b[r], c);
}

// Outer row d copied into the inner base row.
void outer_to_base(int d, int q) {
  const int w = words();
  const uint64_t* oa = mataw(-1).a[d];
  const uint64_t* ob = mataw(-1).b[d];
  uint64_t* ba = mataw(0).a[0];
  uint64_t* bb = mataw(0).b[0];
  for (int i = 1; i <= w; ++i) ba[i] = oa[i];
  if (q != 2)
    for (int i = 1; i <= w; ++i) bb[i] = ob[i];
}

template <int Q>
void weigh_min(const uint64_t* a, const uint64_t* b) {
  if constexpr (Q == 2) ++minstep_count;
  note_min_weight(packed_weight(a, b, words(), Q));
}

template <int Q>
void weigh_count(const uint64_t* a, const uint64_t* b, int s) {
  const int w = words();
  const int v = packed_weight(a, b, w, Q);
  if (!weight_is_counted(v)) return;
  const uint64_t* support = a;
  if constexpr (Q != 2) {
    uint64_t* sup = support_scratch(w);
    for (int i = 1; i <= w; ++i) sup[i] = Q == 3 ? (a[i] ^ b[i]) : (a[i] | b[i]);
    support = sup;
  }
  if (word_new_for_infsets(s, support)) record_counted_packed(a, b, w, Q, v);
}

template <int Q>
void step_min(int d, int r, int c, int s) {
  form_step<Q>(0, d, r, c, s);
  weigh_min<Q>(mataw(0).a[d], mataw(0).b[d]);
}

template <int Q>
void step_count(int d, int r, int c, int s) {
  form_step<Q>(0, d, r, c, s);
  weigh_count<Q>(mataw(0).a[d], mataw(0).b[d], s);
}

template <int Q>
void step_min_outer(int d, int r, int c, int s) {
  form_step<Q>(-1, d, r, c, s);
  outer_to_base(d, Q);
  weigh_min<Q>(mataw(0).a[0], mataw(0).b[0]);
}

template <int Q>
void step_count_outer(int d, int r, int c, int s, int f) {
  form_step<Q>(-1, d, r, c, s);
  outer_to_base(d, Q);
  if (f != 1) return;
  weigh_count<Q>(mataw(0).a[0], mataw(0).b[0], s);
}

template <int Q>
void enum_inner(int d, int r0, int s) {
  const int last_coef = d == 1 ? 1 : Q - 1;
  for (int r = r0; r <= infsettv.k[s]; ++r) {
    for (int c = 1; c <= last_coef; ++c) {
      if (infsettv.countmode) step_count<Q>(d, r, c, s);
      else step_min<Q>(d, r, c, s);
      if (d < infsettv.lcv[s]) {
        if (infsettv.found == 0) enum_inner<Q>(d + 1, r + 1, s);
      }
      if (infsettv.found) return;
    }
  }
}

template <int Q>
void enum_outer(int d, int r0, int s, int f) {
  const int outer_rows = infsettv.k[1] - infsettv.k[s];
  for (int r = r0; r <= infsettv.k[1]; ++r) {
    for (int c = 1; c <= Q - 1; ++c) {
      if (d == 1) f = c;
      if (infsettv.countmode) step_count_outer<Q>(d, r, c, s, f);
      else step_min_outer<Q>(d, r, c, s);
      if (infsettv.found) return;
      enum_inner<Q>(1, 1, s);
      if (d < outer_rows) {
        if (infsettv.found == 0) enum_outer<Q>(d + 1, r + 1, s, f);
      }
      if (infsettv.found) return;
    }
  }
}

}  // namespace

void gf2_enum_inner(int d, int r, int s) { enum_inner<2>(d, r, s); }
void gf3_enum_inner(int d, int r, int s) { enum_inner<3>(d, r, s); }
void gf4_enum_inner(int d, int r, int s) { enum_inner<4>(d, r, s); }
void gf2_enum_inner_guard(int d, int r, int s) { if (!infsettv.found) gf2_enum_inner(d, r, s); }
void gf3_enum_inner_guard(int d, int r, int s) { if (!infsettv.found) gf3_enum_inner(d, r, s); }
void gf4_enum_inner_guard(int d, int r, int s) { if (!infsettv.found) gf4_enum_inner(d, r, s); }
void gf2_enum_outer(int d, int r, int s) { enum_outer<2>(d, r, s, 1); }
void gf3_enum_outer(int d, int r, int s, int f) { enum_outer<3>(d, r, s, f); }
void gf4_enum_outer(int d, int r, int s, int f) { enum_outer<4>(d, r, s, f); }
void gf2_enum_outer_guard(int d, int r, int s) { if (!infsettv.found) gf2_enum_outer(d, r, s); }
void gf3_enum_outer_guard(int d, int r, int s, int f) { if (!infsettv.found) gf3_enum_outer(d, r, s, f); }
void gf4_enum_outer_guard(int d, int r, int s, int f) { if (!infsettv.found) gf4_enum_outer(d, r, s, f); }

void gf2_step_min(int d, int r, int c, int s) { step_min<2>(d, r, c, s); }
void gf3_step_min(int d, int r, int c, int s) { step_min<3>(d, r, c, s); }
void gf4_step_min(int d, int r, int c, int s) { step_min<4>(d, r, c, s); }
void gf2_step_count(int d, int r, int c, int s) { step_count<2>(d, r, c, s); }
void gf3_step_count(int d, int r, int c, int s) { step_count<3>(d, r, c, s); }
void gf4_step_count(int d, int r, int c, int s) { step_count<4>(d, r, c, s); }
void gf2_step_min_outer(int d, int r, int c, int s) { step_min_outer<2>(d, r, c, s); }
void gf3_step_min_outer(int d, int r, int c, int s) { step_min_outer<3>(d, r, c, s); }
void gf4_step_min_outer(int d, int r, int c, int s) { step_min_outer<4>(d, r, c, s); }
void gf2_step_count_outer(int d, int r, int c, int s) { step_count_outer<2>(d, r, c, s, 1); }
void gf3_step_count_outer(int d, int r, int c, int s, int f) { step_count_outer<3>(d, r, c, s, f); }
void gf4_step_count_outer(int d, int r, int c, int s, int f) { step_count_outer<4>(d, r, c, s, f); }

}  // namespace kodra
