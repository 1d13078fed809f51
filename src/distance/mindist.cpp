// The minimum-distance driver, the planned enumeration and the counts and
// tests built on it.
#include "distance/mindist.h"

#include "core/infset.h"
#include "core/report.h"
#include "core/shared_state.h"
#include "distance/enumerate.h"
#include "distance/plan.h"
#include "linalg/infsets.h"

namespace kodra {

qmat weight_list;

namespace {

constexpr const char* kUnit = "dist";

void clear_depths() {
  for (int j = 1; j <= infsettv.b; ++j) infsettv.lcv[j] = 0;
}

void clear_counts() {
  if (infsettv.mem == 0) return;
  for (int w = 0; w <= infsettv.n; ++w) infsettv.Aspec[static_cast<std::size_t>(w)] = 0;
}

int dimension() { return mata(1).k; }

// The next set of the cyclic walk.
int advance(int& cursor) {
  // Starts from cursor 0 and wraps after b: with b = 3 the walk is 1, 2, 3, 1.
  cursor = (cursor == infsettv.b ? 0 : cursor) + 1;
  return cursor;
}

}  // namespace

// Decides whether starting partial set j is cheaper than deepening set 1 by one. The inner cost is
// multiplied by the q^(k-kj) outer combinations, and the outer rows alone add q^(k-kj)/q. For q =
// 2, k = 10, kj = 8 and lcv[1] = 1: cost1 is 4(5 + 45) = 200 against 16 * 4 + 2 = 66, so the set
// starts; at lcv[1] = 0 cost1 is 20 and it waits.
bool plan_activates(int j) {
  const int k = dimension();
  const int q = mata(1).q;
  const int kj = infsettv.k[j];
  if (k - kj > 25) return false;
  const double cost1 = enum_cost(k, infsettv.lcv[1] + 1, q);
  const double costj = enum_cost(kj, infsettv.lcv[j] + 1, q);
  double x = 1.0;
  for (int i = 0; i < k - kj; ++i) x = x * q;
  const double product = costj * x;
  const double quotient = x / q;
  return cost1 > product + quotient;
}

int plan_depths(bool first_rule) {
  infset& st = infsettv;
  clear_depths();
  // c is the largest weight already covered. Full sets at depth 0 each force one non-zero entry,
  // so weights below nfull need no enumeration.
  int c = st.nfull - 1, active = st.nfull, cursor = 0, last = 0;
  if (first_rule && c >= st.wtarget) st.lcv[1] = 1;
  while (c < st.wtarget) {
    const int j = advance(cursor);
    if (j <= active) {
      st.lcv[j] += 1;
      c += 1;
      last = c;
    } else if (plan_activates(j)) {
      st.lcv[j] += 1;
      last = c + 1;
      // A partial set counts for nothing at depth 0 but for lcv + 1 = 2 at depth 1, hence the
      // double step; last records only the first of the two weights.
      c += 2;
      active += 1;
    }
  }
  return last;
}

int mindist(const qmat& genmat) {
  disjoint_infsets(genmat);
  infset& st = infsettv;
  st.countmode = 0;
  st.savewords = 0;
  st.found = 0;
  st.stopw = 0;
  st.minwt = st.n;
  if (st.b == 0) {
    st.minwt = 0;
    return 0;
  }
  clear_depths();
  // Every non-zero word has weight at least bound. For a binary code with n = 7, minimum distance
  // 3 and sets of rank 4 and 3, bound goes 1, 2, 4 and the loop ends once a word of weight 3 is
  // met.
  int bound = st.nfull, active = st.nfull, cursor = 0;
  while (bound < st.minwt) {
    const int j = advance(cursor);
    if (j <= active) {
      // Set before bound rises: a word of weight bound cannot be beaten, so meeting one may end
      // the search.
      st.stopw = bound;
      st.lcv[j] += 1;
      enum_infset(j);
      bound += 1;
    } else if (plan_activates(j)) {
      st.stopw = bound;
      st.lcv[j] += 1;
      enum_infset(j);
      bound += 2;
      active += 1;
    }
  }
  return st.minwt;
}

void enumerate_to_weight() {
  infset& st = infsettv;
  if (st.mem == 0) KODRA_FAIL(kUnit, "0==infsettv.mem");
  if (dinvar.matamem == 0) KODRA_FAIL(kUnit, "0==dinvar.matamem");
  if (st.b == 0) return;
  const int last = plan_depths(true);
  // A caller's non-zero threshold is kept, which no_word_up_to relies on.
  if (st.stopw == 0) st.stopw = last;
  for (int j = 1; j <= st.b && st.found == 0; ++j) enum_infset(j);
}

namespace {

void count_or_save(const qmat& genmat, int w, int exact, bool save, int64_t start) {
  infset& st = infsettv;
  st.stopw = 0;
  st.savewords = save ? 1 : 0;
  st.found = 0;
  st.countmode = 1;
  st.minwt = genmat.n;
  // Saved words go after row start, so earlier rows of the store survive.
  st.nwords = save ? start : 0;
  st.wtarget = w;
  st.exact = exact != 0 ? 1 : 0;
  disjoint_infsets(genmat);
  // Depths and counts are cleared after disjoint_infsets, since their ranges b and n come from the
  // new code.
  clear_depths();
  clear_counts();
  enumerate_to_weight();
}

}  // namespace

void count_codewords_weight(const qmat& genmat, int w, int exact) {
  count_or_save(genmat, w, exact, false, 0);
}

void save_codewords_weight(const qmat& genmat, int w, int exact, int start) {
  count_or_save(genmat, w, exact, true, start);
}

namespace {

// Minimum mode with the threshold a: 1 when no word of weight <= a exists.
int no_word_up_to(const qmat& genmat, int a) {
  infset& st = infsettv;
  st.savewords = 0;
  st.found = 0;
  st.countmode = 0;
  st.minwt = genmat.n;
  st.stopw = a;
  st.wtarget = a;
  disjoint_infsets(genmat);
  clear_depths();
  enumerate_to_weight();
  // The plan meets every word of weight up to a and any of them sets found, so a clear flag proves
  // there is none.
  return st.found == 0 ? 1 : 0;
}

}  // namespace

int mindist_greater_than(const qmat& genmat, int a) { return no_word_up_to(genmat, a); }

int mindist_atleast_required(const qmat& code) { return no_word_up_to(code, code.extra - 1); }

}  // namespace kodra
