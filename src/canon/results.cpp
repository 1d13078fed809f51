/*
 * Global storage through which the canonical search hands over its results.
 */
#include "canon/canon.h"

namespace kodra {

opart canon_cols;
opart canon_rows;
uint64_t aut_order = 1;
// Filled from index 1; after a completed search, entries 1..aut_nfactors multiply to aut_order.
std::vector<uint32_t> aut_factors;
int32_t aut_nfactors = 0;
uint32_t canon_cert = 0;
int32_t search_status = 0;

int32_t ngens = 0;
perm_store col_gens;
perm_store row_gens;
std::vector<int32_t> row_orbit_labels;
opart col_orbits;
ilist num;

}  // namespace kodra
