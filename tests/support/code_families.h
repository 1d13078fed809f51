// More codes with known parameters, and the weight distribution by listing
// every message, for the distance and enumeration tests.
// Rows are element numbers of the current field (set_field first).
#pragma once

#include <cstdint>
#include <vector>

#include "support/gf_linear.h"

namespace kodra_test {

Rows golay23_generator();          // [23,12,7] over GF(2): Golay 24 punctured
Rows reed_muller14_generator();    // RM(1,4) [16,5,8] over GF(2)
Rows ternary_golay11_generator();  // [11,6,5] over GF(3): ternary Golay 12 punctured
Rows tetracode_generator();        // [4,2,3] over GF(3)
// Simplex code of dimension k: one column per point of PG(k-1, q) (first
// non-zero entry 1); every non-zero word has weight q^(k-1).
Rows simplex_generator(int k, int q);
// Column j removed.
Rows punctured(const Rows& G, int j);

// A[w] for w = 0..n: the number of messages (all q^k of them, the zero
// message included) whose codeword has weight w. The rows need not be
// independent. One message per class of scalar multiples is formed (an
// odometer over the digits below the highest non-zero one, which is 1) and
// counted q - 1 times.
std::vector<uint64_t> brute_spectrum(const Rows& G, int q);
// The least non-zero weight of the spectrum, 0 when there is none.
int least_weight(const std::vector<uint64_t>& A);

}  // namespace kodra_test
