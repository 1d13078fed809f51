#include "distance/enum_fast_count.h"

#include <algorithm>

#include "core/infset.h"
#include "core/report.h"
#include "distance/dist_int.h"

namespace kodra {
namespace {

// Table bytes of a full enumeration: well inside the first-level data cache,
// so that the sweep over the table never waits for memory.
constexpr std::size_t kTableBudget = 32 * 1024;

}  // namespace

void weight_tally::reset(int max_weight) {
  stride = static_cast<std::size_t>(max_weight) + 1;
  counts.assign(stride * kLanes, 0);
}

void add_tally_to_counts(const weight_tally& t, int n) {
  infset& st = infsettv;
  for (std::size_t w = 0; w < t.stride; ++w) {
    uint64_t total = 0;
    for (int l = 0; l < weight_tally::kLanes; ++l) total += t.counts[static_cast<std::size_t>(l) * t.stride + w];
    if (total == 0) continue;
    if (w > static_cast<std::size_t>(n)) KODRA_FAIL("dist", "tallied weight > n");
    const int v = static_cast<int>(w);
    if (!weight_is_counted(v)) continue;
    st.Aspec[w] += total;
    st.nwords += static_cast<int64_t>(total);
  }
}

table_split choose_table_split(int m, int q, std::size_t entry_bytes) {
  table_split s;
  const std::size_t cap = std::max<std::size_t>(kTableBudget / std::max<std::size_t>(entry_bytes, 1), 1);
  const std::size_t qq = static_cast<std::size_t>(q);
  while (s.rows < m && (s.rows == 0 || s.entries * qq <= cap)) {
    s.rows += 1;
    s.entries *= qq;
  }
  return s;
}

}  // namespace kodra
