/*
 * Orders column indices by value without moving the values, then cuts that order into runs of
 * equal value; the second step reads the sortcol left by the first and compares neighbours only.
 */
#include "canon/invariant_order.h"

namespace kodra {

void invt_sort(invt_record& record) {
  const int32_t n = record.n;
  int32_t* sortcol = record.sortcol;
  const int32_t* value = record.invcolval;
  for (int32_t i = 0; i <= n; ++i) sortcol[i] = i;
  record.invcolval[0] = 0;
  // Insertion sort: an entry moves up only past strictly greater values, so
  // equal values keep their column order.
  for (int32_t i = 2; i <= n; ++i) {
    const int32_t v = value[i];
    int32_t p = i;
    // Stopping at p = 1 keeps slot 0 out of the order; values 5, 3, 5 give sortcol 2, 1, 3.
    while (p > 1 && value[sortcol[p - 1]] > v) {
      sortcol[p] = sortcol[p - 1];
      --p;
    }
    sortcol[p] = i;
  }
}

int32_t invt_branches(invt_record& record) {
  const int32_t n = record.n;
  const int32_t* value = record.invcolval;
  const int32_t* sortcol = record.sortcol;
  if (n < 1) {  // no columns: no branch
    record.nbranch = 0;
    return 0;
  }
  // The first column opens run 1 before the loop, so values 3, 5, 5 in sorted order give sizes 1,
  // 2.
  int32_t a = value[sortcol[1]];
  int32_t nb = 1;
  record.brsize[1] = 1;
  record.brval[1] = a;
  for (int32_t p = 2; p <= n; ++p) {
    const int32_t v = value[sortcol[p]];
    if (v == a) {
      record.brsize[nb] += 1;
    } else {
      ++nb;
      record.brsize[nb] = 1;
      record.brval[nb] = v;
      a = v;
    }
  }
  record.nbranch = nb;
  return nb;
}

void invt_sort_wrapper(invt_record& record) { invt_sort(record); }
int32_t invt_branches_wrapper(invt_record& record) { return invt_branches(record); }

}  // namespace kodra
