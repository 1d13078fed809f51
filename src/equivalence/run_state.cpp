#include "equivalence/run_state.h"

#include "core/shared_state.h"
#include "distance/mindist.h"

namespace kodra {

void reset_run_state() {
  tr_flag = 0;
  marker_cols = 0;
  invt_on = 0;
  point_labels = 0;
  geometry_check = 0;
  class_mode = 0;
  invt.addinp = 0;
  // An unallocated list admits every weight.
  if (weight_list.mem == 1) qmat_free(weight_list);
}

}  // namespace kodra
