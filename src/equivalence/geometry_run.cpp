// The geometry run (hidden item 33): codes classified by the multiset of
// their columns as points of PG(k-1, q).
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>

#include "canon/canon.h"
#include "canon/projective.h"
#include "core/field.h"
#include "core/infset.h"
#include "core/init.h"
#include "core/report.h"
#include "core/shared_state.h"
#include "core/writers.h"
#include "equivalence/canon_int.h"
#include "equivalence/file_frame.h"
#include "equivalence/store.h"
#include "linalg/rank.h"
#include "prepare/canon_int.h"
#include "prepare/geometry.h"

namespace kodra {

namespace {

constexpr const char* kUnit = "canon_int";

// The code of the block, the code reduced to its rank, and (ranks 1 and 2)
// the reduced code without its zero columns.
qmat geometry_code;
qmat geometry_reduced;
qmat low_rank_code;

// value / d for the decimal text of a multiple of d (1 <= d < 2^59).
std::string divided_exactly(const std::string& value, uint64_t d) {
  std::string quotient;
  uint64_t rest = 0;
  for (char digit : value) {
    rest = rest * 10 + static_cast<uint64_t>(digit - '0');
    const char next = static_cast<char>('0' + rest / d);
    if (!quotient.empty() || next != '0') quotient.push_back(next);
    rest %= d;
  }
  if (rest != 0) KODRA_FAIL(kUnit, "aut_order%kernel==0");
  return quotient.empty() ? "0" : quotient;
}

// Ranks 1 and 2. In PG(1, q) the hyperplanes are the points themselves and
// every permutation of the points keeps their incidence, so the structure
// tells a multiset only up to its multiplicities; the code's own words tell
// it completely. Without zero columns, the code's group in the
// real-automorphism form (monomial maps, with a field automorphism over
// GF(p^m)) maps onto the stabiliser of the point multiset in PGammaL with
// kernel the q - 1 scalars times the permutations of the columns of each
// point: |stabiliser| = |group| / ((q - 1) * prod over the points of
// (multiplicity)!).
// Result as for classify_by_geometry; `order` gets the stabiliser's order.
int classify_by_words(file_run& run, const qmat& reduced, std::string& order) {
  const int32_t k = reduced.k;
  const int32_t q = reduced.q;
  int32_t width = 0;
  for (int32_t j = 1; j <= reduced.n; ++j)
    for (int32_t i = 1; i <= k; ++i)
      if (reduced.a[i][j] != 0) {
        ++width;
        break;
      }
  qmat_init(low_rank_code, k, width, q);
  low_rank_code.k = k;
  for (int32_t j = 1, c = 0; j <= reduced.n; ++j) {
    bool zero = true;
    for (int32_t i = 1; i <= k; ++i) zero = zero && reduced.a[i][j] == 0;
    if (zero) continue;
    ++c;
    for (int32_t i = 1; i <= k; ++i) low_rank_code.a[i][c] = reduced.a[i][j];
  }
  low_rank_code.number = run.blocks.blocks;
  if (!code_incidence_fits(low_rank_code, 1)) return -1;

  // The multiplicity of every point (columns normalised on a copy).
  std::map<int32_t, int32_t> multiplicity;
  {
    qmat points;
    qmat_init(points, k, width, q);
    for (int32_t i = 1; i <= k; ++i)
      for (int32_t j = 1; j <= width; ++j) points.a[i][j] = low_rank_code.a[i][j];
    for (int32_t j = 1; j <= width; ++j) multiplicity[pg_column_to_point(points, j)] += 1;
  }

  geometry_check = 0;
  point_labels = 0;
  keep_labels = 1;
  real_aut_mode = 1;
  const uint8_t packed = q > 4 ? 0 : 1;
  word_packing = packed;
  pair_invariant_option = packed;
  // At most q^2 words: every word is listed.
  int found = -1;
  if (prepare_by_generating_set(low_rank_code) >= 0) {
    mat_canonize(invt_on);
    invt_on = 0;
    form_field = q;
    found = store_canonical_form(run.own_files, 1);
  }
  // The modes of the run again.
  word_packing = 1;
  pair_invariant_option = 1;
  real_aut_mode = 0;
  if (found < 0) return -1;

  order = divided_exactly(aut_order_text(), static_cast<uint64_t>(q - 1));
  for (const auto& point : multiplicity)
    for (int32_t t = 2; t <= point.second; ++t)
      order = divided_exactly(order, static_cast<uint64_t>(t));
  return found;
}

// The geometry structure of `reduced` (rank k) labelled and looked up: 1 new,
// 0 equal, -1 refused (its message printed).
int classify_by_geometry(file_run& run, const qmat& reduced) {
  geometry_check = 1;
  marker_cols = 0;
  // The structure has hyperplanes on the rows and points on the columns,
  // whatever orientation an earlier code left.
  tr_flag = 0;
  const int coarse = build_geometry_structure(reduced);
  if (coarse < 0) return -1;
  // Coarse columns are the distinct points, labelled by their point numbers;
  // the finer structure's column p is point p itself.
  point_labels = coarse == 1 ? 1 : 0;
  invt_on = 1;
  real_aut_mode = 0;
  keep_labels = 1;
  // What the store's linear-map test of an equal record needs.
  infsettv.geometry_k = reduced.k;
  infsettv.geometry_q = reduced.q;
  infsettv.geometry_count = pgn;
  form_field = reduced.q;
  return store_canonical_form(run.own_files, 1);
}

}  // namespace

void run_geometry_matrices(const std::string& input, const std::string& output) {
  file_run run;
  if (!file_run_begin(run, input, output, run_store::own)) return;
  word_packing = 1;
  pair_invariant_option = 1;
  real_aut_mode = 0;
  keep_labels = 1;
  WRONg = 0;
  alllpg = 0;
  while (file_run_next(run, geometry_code)) {
    const int32_t ordinal = run.blocks.blocks;
    if (!code_block_readable(run.blocks, geometry_code)) continue;
    const int32_t k = qmat_rank(geometry_reduced, geometry_code);
    geometry_reduced.m = k;
    geometry_reduced.k = k;
    std::string order;
    int found = 0;
    if (k >= 1 && k <= 2) {
      found = classify_by_words(run, geometry_reduced, order);
    } else {
      found = classify_by_geometry(run, geometry_reduced);
      order = aut_order_text();
    }
    if (found < 0) continue;
    if (found == 1) {
      run.ne += 1;
      write_qmat_ext(run.output, geometry_reduced, k, run.ne, order);
    } else {
      fill_equiv_labels();
      write_equiv_result(run.output, ordinal);
    }
    file_run_flush(run);
  }
  // Later runs label coordinates, not points, and check no linear maps.
  point_labels = 0;
  geometry_check = 0;
  std::printf("%d  ne=%d\n", run.blocks.blocks, run.ne);
  const double elapsed = file_run_end(run);
  std::printf("==  Elapsed time: %.2fs  WRONg %d alllpg %d numpr %d  allaut %d\n", elapsed, WRONg,
              alllpg, 0, allaut);
}

}  // namespace kodra
