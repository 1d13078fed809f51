// Exchange passes between information sets: a column of the last set moves
// into a full set, whose column moves into the first partial set, so that
// the partial sets grow as far as the code allows.
#include <cstddef>

#include "core/infset.h"
#include "core/report.h"
#include "core/writers.h"
#include "linalg/infsets.h"

namespace kodra {

imat infset_membership;
bool exchange_trace = false;

namespace {

constexpr const char* kUnit = "rank";
constexpr const char* kTrace = "RES";

std::size_t at(int i) { return static_cast<std::size_t>(i); }

void rebuild_membership() {
  const int n = infsettv.n;
  const int b = infsettv.b;
  imat_init(infset_membership, b + 1, n, 2);
  for (int row = 0; row <= b + 1; ++row)
    for (int c = 0; c <= n; ++c) infset_membership.a[row][c] = 0;
  int32_t* position = infset_membership.a[0];
  for (int j = 1; j <= b; ++j) {
    int32_t* member = infset_membership.a[j];
    member[0] = infsettv.k[at(j)];
    for (int t = 1; t <= infsettv.k[at(j)]; ++t) {
      const int c = infsettv.a[j][t];
      member[c] = 1;
      position[c] = t;
    }
  }
  int32_t* outside = infset_membership.a[b + 1];
  for (int c = 1; c <= n; ++c)
    if (position[c] == 0) {
      outside[c] = 1;
      ++outside[0];
    }
}

// vecrank := the open columns of one recomputation: every column closed but
// those of set s, then the two single changes.
void open_set(int s, int close_col, int open_col) {
  for (int c = 1; c <= infsettv.n; ++c) infsettv.vecrank[at(c)] = 1;
  for (int t = 1; t <= infsettv.k[at(s)]; ++t) infsettv.vecrank[at(infsettv.a[s][t])] = 0;
  if (close_col > 0) infsettv.vecrank[at(close_col)] = 1;
  if (open_col > 0) infsettv.vecrank[at(open_col)] = 0;
}

// Set s made anew from a copy of its matrix on the open columns, with the
// trace blocks `before` and `after`; returns its rank.
int recompute_set(int s, int before, int after) {
  qmat_copy_as_full(mata(0), mata(s));
  if (exchange_trace) write_infsets_and_mat(kTrace, mata(s), mata(s).m, before);
  const int r = systematic_form_at(mata(s), mata(0), s);
  if (exchange_trace) write_infsets_and_mat(kTrace, mata(s), mata(s).m, after);
  return r;
}

// Full set J trades column i for off, the first partial set gains i, the
// last set loses off (and is dropped when off was all it held).
void exchange(int i, int J, int off) {
  open_set(J, i, off);
  if (recompute_set(J, 11, 31) != infsettv.k[1]) KODRA_FAIL(kUnit, "nk != (infsettv.k[1])");

  const int bk1 = infsettv.nfull + 1;
  open_set(bk1, 0, i);
  const int grown = recompute_set(bk1, 11, 31);
  if (grown != infsettv.k[at(bk1)] + 1) KODRA_FAIL(kUnit, "nk != (infsettv.k[bk1] + 1)");
  infsettv.k[at(bk1)] = grown;
  if (grown == infsettv.k[1]) ++infsettv.nfull;

  const int b = infsettv.b;
  if (infsettv.k[at(b)] < 2) {
    infsettv.b = b - 1;
    return;
  }
  open_set(b, off, 0);
  const int shrunk = recompute_set(b, 33, 66);
  if (shrunk != infsettv.k[at(b)] - 1) KODRA_FAIL(kUnit, "nk != (infsettv.k[bk1] - 1)");
  infsettv.k[at(b)] = shrunk;
}

}  // namespace

int improve_infsets_step() {
  const int b = infsettv.b;
  const int k1 = b > 0 ? infsettv.k[1] : 0;
  if (k1 <= 0) return 0;  // no set: nothing to exchange
  const int n = infsettv.n;
  const int nfull = infsettv.nfull;
  if (n % k1 == 0 && nfull == b) return 0;  // every set full
  const int partial = nfull == b ? 0 : infsettv.k[at(nfull + 1)];
  if (n == k1 * nfull + partial) return 0;  // full sets and one partial set cover all
  return improve_infsets();
}

int improve_infsets() {
  rebuild_membership();
  const int b = infsettv.b;
  if (infset_membership.a[b + 1][0] > 0) return 0;  // a column in no set
  for (int t = 1; t <= infsettv.k[at(b)]; ++t) {
    const int off = infsettv.a[b][t];
    int J = 0;
    const int i = find_infset_exchange(off, J);
    if (i != 0) {
      exchange(i, J, off);
      return 1;
    }
  }
  return 0;
}

int find_infset_exchange(int off, int& J) {
  const int bk1 = infsettv.nfull + 1;
  if (bk1 > infsettv.b) KODRA_FAIL(kUnit, "bk1 > infsettv.b");
  // v vanishes on set bk1; wherever it is non-zero, set bk1 can grow.
  const uint8_t* v = mata(bk1).a[infsettv.k[at(bk1)] + 1];
  const int32_t* position = infset_membership.a[0];
  for (int i = 1; i <= infsettv.n; ++i) {
    if (v[i] == 0) continue;
    for (int j = 1; j <= infsettv.nfull; ++j) {
      if (infset_membership.a[j][i] == 0) continue;
      // The codeword of set j that is 1 at i must reach off, so that set j
      // minus i plus off is still an information set.
      if (mata(j).a[position[i]][off] != 0) {
        J = j;
        return i;
      }
      break;  // i lies in one set only
    }
  }
  return 0;
}

}  // namespace kodra
