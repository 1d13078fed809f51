// Columns of the incidence matrix in order of their invariant values, and the
// branches (maximal runs of equal value) of that order.
#pragma once

#include <cstdint>

#include "core/shared_state.h"

namespace kodra {

// sortcol[1..n] := the columns in ascending order of invcolval (signed),
// equal values in increasing column order; invcolval[0] := 0.
void invt_sort(invt_record& record);
// nbranch, brsize[1..nbranch], brval[1..nbranch] from the runs of equal value
// along sortcol (after invt_sort). Returns nbranch.
int32_t invt_branches(invt_record& record);

void invt_sort_wrapper(invt_record& record);
int32_t invt_branches_wrapper(invt_record& record);

}  // namespace kodra
