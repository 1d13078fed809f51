// Generating sets from saved codewords: echelon bases restricted to the
// columns of information set 1, with the per-class bookkeeping of the pair
// invariant.
#include "linalg/generating_set.h"

#include "core/infset.h"
#include "core/shared_state.h"
#include "linalg/byte_basis.h"
#include "linalg/word_basis.h"

namespace kodra {

int class_table[102];

namespace {

int first_set_size() { return infsettv.k[1]; }

// Mask row: `on` at columns from..n, 0 on the columns of information set 1.
void mask_set_one(uint8_t* row, int from, int n) {
  for (int c = from; c <= n; ++c) row[c] = 1;
  const int32_t* set = infsettv.a[1];
  for (int j = 1; j <= infsettv.k[1]; ++j) row[set[j]] = 0;
}

// Room for k[1] rows at one word per 64 columns: n = 64 takes 1 word, n = 65 takes 2. The mask
// goes into row 0 of mata(1), not into the basis, so each start overwrites that row.
void start_packed_basis(wmat& basis) {
  const qmat& g = mata(1);
  wmat_init(basis, first_set_size(), (g.n - 1) / 64 + 1, g.q);
  basis.q = g.q;
  basis.k = 0;
  mask_set_one(mata(1).a[0], 1, g.n);
}

void start_byte_basis(qmat& basis) {
  const qmat& g = mata(1);
  qmat_init(basis, first_set_size(), g.n, g.q);
  basis.k = 0;
  mask_set_one(basis.a[0], 0, g.n);
}

int add_packed(wmat& basis, const uint64_t* a, const uint64_t* b) {
  const int q = mata(1).q;
  if (q == 2) return wbasis_add_word_gf2(basis, a);
  if (q == 3) return wmat_add_vector_ternary(basis, a, b);
  return wmat_add_vector_quaternary(basis, a, b);
}

bool class_in_range(uint64_t c) { return c <= 101; }

uint64_t row_class(int64_t j) { return codeword_store.b[static_cast<int>(j)][0]; }

// Marks rows a..nwords with their class when that class raised the rank.
void mark_classes(int64_t a) {
  wmat& store = codeword_store;
  // This has to follow the additions: a class may raise the rank late, and then its earlier words
  // are marked too, as are words the adding loop never reached because the basis was full.
  for (int64_t j = a; j <= infsettv.nwords; ++j) {
    const uint64_t c = row_class(j);
    const bool raised = class_in_range(c) && class_table[c] > 0;
    store.b[static_cast<int>(j)][-1] = raised ? c : 0;
  }
}

void note_class(int64_t j, int rank) {
  const uint64_t c = row_class(j);
  // A later raise overwrites an earlier one: if class 5 brings the rank to 2 and then to 4, its
  // entry ends as 4.
  if (class_in_range(c)) class_table[c] = rank;
}

void clear_class_table() {
  for (int& c : class_table) c = -1;
}

// With a > 1 the basis goes on from its stored k, but bookkeeping clears the class table on every
// call, so the table then covers only rows from a on.
int fromlist_packed(wmat& basis, int64_t a, bool bookkeeping) {
  if (a == 1) start_packed_basis(basis);
  int r = basis.k;
  wmat& store = codeword_store;
  if (bookkeeping) {
    for (int64_t j = a; j <= infsettv.nwords; ++j) store.b[static_cast<int>(j)][-1] = 0;
    clear_class_table();
  }
  const int k1 = first_set_size();
  for (int64_t j = a; r < k1 && j <= infsettv.nwords; ++j) {
    const int row = static_cast<int>(j);
    const int before = r;
    r = add_packed(basis, store.a[row], store.b[row]);
    if (bookkeeping && r > before) note_class(j, r);
  }
  if (bookkeeping && a <= infsettv.nwords) mark_classes(a);
  return r;
}

int fromlist_bytes(qmat& basis, int64_t a) {
  if (a == 1) start_byte_basis(basis);
  int r = basis.k;
  const int k1 = first_set_size();
  for (int64_t j = a; r < k1 && j <= infsettv.nwords; ++j)
    r = qmat_add_vector_b(basis, dmatq.a[static_cast<int>(j)]);
  return r;
}

// Aspec[1] + ... + Aspec[w].
int64_t words_up_to(int w) {
  // The sum reads Aspec only up to index n, so a larger weight counts as n.
  if (w > infsettv.n) w = infsettv.n;
  int64_t sum = 0;
  for (int i = 1; i <= w; ++i) sum += static_cast<int64_t>(infsettv.Aspec[static_cast<std::size_t>(i)]);
  return sum;
}

}  // namespace

int generatingset_fromlist(qmat& byte_basis, wmat& packed_basis, int64_t a) {
  if (word_packing != 0) return fromlist_packed(packed_basis, a, pair_invariant_option != 0);
  return fromlist_bytes(byte_basis, a);
}

int generating_set_v0(qmat&, wmat& packed_basis, int64_t a) {
  return fromlist_packed(packed_basis, a, pair_invariant_option != 0);
}

int generatingset_fromlist_w(wmat& basis, int64_t a) {
  if (a == 1) start_packed_basis(basis);
  clear_class_table();
  int r = basis.k;
  const int k1 = first_set_size();
  wmat& store = codeword_store;
  // Without the pair invariant no count step writes the class words: the
  // whole list is one class.
  if (!pair_invariant_option)
    for (int64_t j = a; j <= infsettv.nwords; ++j) store.b[static_cast<int>(j)][0] = 1;
  for (int64_t j = a; r < k1 && j <= infsettv.nwords; ++j) {
    const int row = static_cast<int>(j);
    const int before = r;
    r = add_packed(basis, store.a[row], store.b[row]);
    if (r > before) note_class(j, r);
  }
  if (a <= infsettv.nwords) mark_classes(a);
  return r;
}

int generatingset_trim_w(wmat& basis, wmat& list) {
  if (list.m <= 0) return 0;
  // One row per list word is enough: before word j is added the basis holds at most j - 1 vectors,
  // so the new row k + 1 never lies beyond row list.m.
  wmat_init(basis, list.m, list.n, list.q);
  basis.q = list.q;
  basis.k = 0;
  mask_set_one(mata(1).a[0], 0, mata(1).n);
  const int k1 = first_set_size();
  int r = 0, last = 0;
  for (int j = 1; j <= list.m && r < k1; ++j) {
    r = add_packed(basis, list.a[j], list.b[j]);
    // Ends as the row that completed the rank, or as the final row when the list never reaches
    // k[1].
    last = j;
  }
  const int w = static_cast<int>(list.a[last][0] & 0xffff);
  // The cut falls at the end of a weight, not at row last: with Aspec = 0, 0, 7 and w = 3, s is 7,
  // so a list of 10 rows keeps 7 even if row 4 completed the rank.
  const int64_t s = words_up_to(w);
  if (s < list.m) {
    list.m = static_cast<int32_t>(s);
    list.k = static_cast<int32_t>(s);
  }
  return r;
}

int generatingset_trim(qmat& basis, qmat& list) {
  if (list.m <= 0) return 0;
  qmat_init(basis, list.m, list.n, list.q);
  basis.k = 0;
  mask_set_one(basis.a[0], 0, list.n);
  const int k1 = first_set_size();
  int r = 0, last = 0;
  for (int j = 1; j <= list.m && r < k1; ++j) {
    r = qmat_add_vector(basis, list.a[j]);
    last = j;
  }
  // A byte row holds its weight in two bytes, the high one at index -1: 1 and 44 give 1 * 256 + 44
  // = 300.
  const int w = list.a[last][-1] * 256 + list.a[last][0];
  const int64_t s = words_up_to(w);
  if (s < list.m) {
    list.m = static_cast<int32_t>(s);
    list.k = static_cast<int32_t>(s);
  }
  return r;
}

}  // namespace kodra
