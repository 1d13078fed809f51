// The state every run of the equivalence program starts from.
#pragma once

namespace kodra {

// Clears what an earlier run in the same process may have left set and what
// changes the result of the next one: the orientation flag tr_flag and the
// marker columns of `mat`, the geometry run's point_labels and
// geometry_check, the generation program's class_mode and invt.addinp, the
// restricted weight list (every weight admitted again) and invt_on.
void reset_run_state();

}  // namespace kodra
