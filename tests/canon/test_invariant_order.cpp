// Column order by invariant: stable sort and branches.
#include <gtest/gtest.h>

#include <vector>

#include "canon/invariant_order.h"
#include "core/shared_state.h"

using namespace kodra;

namespace {

// sortcol holds column numbers by ascending value, brval the distinct values in that order, brsize
// how many columns share each.
struct Ordered {
  std::vector<int> sortcol, brval, brsize;
};

Ordered order(const std::vector<int>& values) {
  invt_allocate();
  invt.n = static_cast<int>(values.size());
  for (int c = 1; c <= invt.n; ++c) invt.invcolval[c] = values[c - 1];
  // A nonzero value in the unused slot 0 makes the check after the sort meaningful: invt_sort
  // itself must set it to 0.
  invt.invcolval[0] = 77;
  invt_sort(invt);
  EXPECT_EQ(invt.invcolval[0], 0);
  const int nb = invt_branches(invt);
  EXPECT_EQ(nb, invt.nbranch);
  Ordered o;
  o.sortcol.assign(invt.sortcol + 1, invt.sortcol + 1 + invt.n);
  o.brval.assign(invt.brval + 1, invt.brval + 1 + nb);
  o.brsize.assign(invt.brsize + 1, invt.brsize + 1 + nb);
  return o;
}

}  // namespace

TEST(InvariantOrder, SortAndBranches) {
  struct Case {
    std::vector<int> values, sortcol, brval, brsize;
  };
  // In the first case column 4 holds 1, column 2 holds 3, and columns 1 and 3 tie at 5 and keep
  // their order, giving branch sizes 1, 1, 2.
  const Case cases[] = {
      {{5, 3, 5, 1}, {4, 2, 1, 3}, {1, 3, 5}, {1, 1, 2}},
      {{7, 7, 7}, {1, 2, 3}, {7}, {3}},
      {{4}, {1}, {4}, {1}},
      {{2, -3, 0, -3, 2}, {2, 4, 3, 1, 5}, {-3, 0, 2}, {2, 1, 2}},
      {{9, 8, 7, 6, 5}, {5, 4, 3, 2, 1}, {5, 6, 7, 8, 9}, {1, 1, 1, 1, 1}},
  };
  for (const Case& c : cases) {
    const Ordered o = order(c.values);
    EXPECT_EQ(o.sortcol, c.sortcol);
    EXPECT_EQ(o.brval, c.brval);
    EXPECT_EQ(o.brsize, c.brsize);
  }
  // The second names do the same.
  invt.n = 3;
  // Relies on the arrays order() allocated above; values 2, 1, 2 put column 2 first and form two
  // branches.
  invt.invcolval[1] = 2;
  invt.invcolval[2] = 1;
  invt.invcolval[3] = 2;
  invt_sort_wrapper(invt);
  EXPECT_EQ(invt_branches_wrapper(invt), 2);
  EXPECT_EQ(invt.sortcol[1], 2);
}
