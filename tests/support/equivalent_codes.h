// Random invertible matrices and monomially equivalent copies of generator
// matrices over the current field (set_field first), for the tests of the
// geometry structure. Matrices are rows of element numbers, indices from 0.
#pragma once

#include <random>

#include "support/gf_linear.h"

namespace kodra_test {

// A random k x k matrix of full rank.
Rows random_invertible(int k, int q, std::mt19937& rng);
// A G with its columns permuted and each scaled by a non-zero element, A
// random invertible: a generator matrix of a monomially equivalent code.
Rows equivalent_copy(const Rows& G, int q, std::mt19937& rng);

}  // namespace kodra_test
