// GAP with the GUAVA package as an independent reference: field elements in
// the system's numbering, matrices, one GAP process per script, and GUAVA's
// weight distributions. GAP computes in its own fields, so the element
// numbering is rebuilt there from the primitive polynomials of the system's
// fields (element c0 + c1 p + ... of GF(p^m) is c0 + c1 x + ... with x a root
// of the field's polynomial), not from the system's tables.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "support/gf_linear.h"

namespace kodra_test {

// true when `gap` is on the path and loads the guava package.
bool guava_installed();

// GAP statements that set e to the elements of GF(q), e[i + 1] = element i.
std::string gap_field_elements(int q);

// GAP statements that set M to the rows of G as a matrix over GF(q) (after
// gap_field_elements(q)).
std::string gap_matrix(const Rows& G);

// Runs the GAP statements of `script` in one quiet GAP process with a 1 GB
// workspace; its standard output, or "" when it did not end within the time.
std::string run_gap(const std::string& script, double timeout_seconds);

// A_0..A_n of every code (rows over GF(q)) by GUAVA's WeightDistribution, in
// one GAP process; empty when GAP did not finish.
std::vector<std::vector<uint64_t>> guava_weight_distributions(const std::vector<std::pair<Rows, int>>& codes,
                                                              double timeout_seconds);

}  // namespace kodra_test
