// Forms of the distance driver that no program takes: the spectrum self
// check, the stepwise driver and the integer form of the plan.
#include <cstdio>

#include "core/infset.h"
#include "core/writers.h"
#include "distance/enumerate.h"
#include "distance/mindist.h"
#include "distance/plan.h"
#include "linalg/infsets.h"

namespace kodra {

void spectrum_selfcheck(const qmat& genmat) {
  infset& st = infsettv;
  st.savewords = 0;
  st.stopw = 0;
  st.found = 0;
  st.exact = 0;
  st.countmode = 1;
  st.nwords = 0;
  rank_and_first_infset(genmat);
  const int n = st.n;
  for (int i = 0; i <= n; ++i) {
    // The caller's counts move to Bspec because the recount writes into Aspec.
    st.Bspec[static_cast<std::size_t>(i)] = st.Aspec[static_cast<std::size_t>(i)];
    st.Aspec[static_cast<std::size_t>(i)] = 0;
  }
  uint8_t* row = mata(0).a[0];
  for (int c = 1; c <= mata(0).ncap; ++c) row[c] = 0;
  enum_inner_by_field(1, 1, 1);
  // With exact clear, only weights up to wtarget are counted; comparing higher entries would
  // report false differences.
  for (int i = 0; i <= st.wtarget && i <= n; ++i) {
    if (st.Bspec[static_cast<std::size_t>(i)] != st.Aspec[static_cast<std::size_t>(i)]) {
      std::printf("ERRORSpec %d ", i);
      write_infsets_and_mat("RES", genmat, genmat.m, 0);
      std::printf("\n");
    }
  }
  std::printf("SpecOK ");
  std::printf("\n");
}

void mindist_plan_to_target() {
  infset& st = infsettv;
  if (st.b == 0) return;
  plan_depths(true);
  // Replaces the planned bound, so in minimum mode any word of weight up to wtarget ends the run.
  st.stopw = st.wtarget;
  for (int j = 1; j <= st.b && st.found == 0; ++j) enum_infset(j);
}

int mindist_stepwise(const qmat& genmat) {
  infset& st = infsettv;
  st.countmode = 0;
  st.found = 0;
  st.stopw = 0;
  st.minwt = genmat.n;
  const int step = st.step;
  disjoint_infsets(genmat);
  if (st.b == 0) {
    st.minwt = 0;
    return 0;
  }
  // A step of 0 would leave t unchanged and the loop below would not end.
  if (step <= 0) return mindist(genmat);
  st.minwt = st.n;
  int t = step;
  while (t < st.minwt) {
    st.wtarget = t;
    mindist_plan_to_target();
    // Each pass plans again from depth 0. A pass that sets found has lowered minwt to at most t,
    // so the larger t ends the loop.
    t = st.wtarget + step;
  }
  return st.minwt;
}

void enumerate_to_weight_intcost(const qmat& genmat, int w) {
  infset& st = infsettv;
  st.savewords = 1;
  st.exact = 0;
  st.countmode = 1;
  st.nwords = 0;
  st.stopw = 0;
  st.wtarget = w;
  st.found = 0;
  disjoint_infsets(genmat);
  for (int i = 0; i <= st.n; ++i) st.Aspec[static_cast<std::size_t>(i)] = 0;
  // Rank 0 leaves here with Aspec cleared, before the matrix of set 1 is read.
  if (st.b == 0) return;
  for (int j = 1; j <= st.b; ++j) st.lcv[j] = 0;
  const int k = mata(1).k;
  const uint64_t q = static_cast<uint64_t>(mata(1).q);
  // As in plan_depths, c is the largest weight covered. If w is below nfull the loop is skipped,
  // all depths stay 0 and nothing is enumerated.
  int c = st.nfull - 1, active = st.nfull, cursor = 0;
  while (c < st.wtarget) {
    cursor = (cursor == st.b ? 0 : cursor) + 1;
    const int j = cursor;
    if (j <= active) {
      st.stopw = c + 1;
      st.lcv[j] += 1;
      c += 1;
      continue;
    }
    const int kj = st.k[j];
    // Limits the factor x to q^25, which for q = 4 is 2^50 and still fits 64 bits.
    if (k - kj > 25) continue;
    uint64_t x = 1;
    for (int i = 0; i < k - kj; ++i) x *= q;
    // The partial cost is halved because the step gains two weights. For q = 2, k = 10, kj = 8 and
    // lcv[1] = 1: 8 * 4 / 2 = 16 is below 5 + 45 = 50, so the set starts; at lcv[1] = 0 the right
    // side is 10 and it does not.
    if ((enum_cost_int(kj, st.lcv[j] + 1) * x) >> 1 < enum_cost_int(k, st.lcv[1] + 1)) {
      st.stopw = c + 1;
      st.lcv[j] += 1;
      c += 2;
      active += 1;
    }
  }
  // No test of found is needed, since only minimum mode sets it.
  for (int j = 1; j <= st.b; ++j) enum_infset(j);
}

}  // namespace kodra
