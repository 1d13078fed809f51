// Counting without saving in the fast kernels. A count that saves nothing
// needs only the number of counted words per weight, so the kernels keep it
// in a local tally and add it to `Aspec` and `nwords` once, at the end; the
// order in which the words are met then no longer matters, and a full
// enumeration may take any order that meets every word once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace kodra {

// Words met per weight, in kLanes independent rows so that a loop can spread
// consecutive increments over different rows (an increment of the same
// counter right after the last one waits for it to be stored).
struct weight_tally {
  static constexpr int kLanes = 4;
  std::vector<uint64_t> counts;
  std::size_t stride = 0;

  // Every lane zero, for weights 0..max_weight.
  void reset(int max_weight);
  uint64_t* lane(int i) { return counts.data() + static_cast<std::size_t>(i) * stride; }
};

// Adds the tallied words of every weight that the count conditions admit
// (weight <= wtarget, == wtarget while exact is set) to Aspec and nwords.
// A tallied weight above n is an engine fault and ends the run.
void add_tally_to_counts(const weight_tally& t, int n);

// The split of a full enumeration of m rows: the last `rows` of them are
// summed in every combination into a table of q^rows entries; each word of
// the rest is then combined with every table entry in one tight loop.
struct table_split {
  int rows = 0;
  std::size_t entries = 1;  // q^rows
};
// The most rows (at most m) whose table of entry_bytes per entry stays within
// the kernels' table budget; at least one row when m >= 1.
table_split choose_table_split(int m, int q, std::size_t entry_bytes);

// Counter<S>::run(c, r0) for the row size S fixed at compile time (1..4),
// else Counter<0> (size read at run time).
template <template <int> class Counter, class Ctx>
void run_full_count_sized(int size, Ctx& c, int r0) {
  switch (size) {
    case 1: Counter<1>::run(c, r0); break;
    case 2: Counter<2>::run(c, r0); break;
    case 3: Counter<3>::run(c, r0); break;
    case 4: Counter<4>::run(c, r0); break;
    default: Counter<0>::run(c, r0); break;
  }
}

}  // namespace kodra
