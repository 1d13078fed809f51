// Equivalence of linear codes decided apart from the system, for the tests
// of the codes run: random monomial images of a code, Frobenius conjugates,
// the decomposition test, and class keys from nauty's canonical graphs.
//
// Matrices are rows of field elements as in support/codes.h. Routines that
// compute in the field use the current tables: call set_field(q) first.
#pragma once

#include <random>
#include <string>
#include <vector>

#include "support/codes.h"

namespace kodra_test {

// Every entry x replaced by x^(p^i), p the characteristic of GF(q).
Rows frobenius_image(const Rows& G, int q, int i);
// m for q = p^m: the number of automorphisms of GF(q).
int field_degree(int q);

// equivalent_copy of G (columns permuted and scaled, a random invertible
// matrix from the left), then `extra` random combinations of its rows
// inserted at random places.
Rows random_monomial_image(const Rows& G, int q, int extra, std::mt19937& rng);

// false when the coordinates that some codeword meets split into two
// non-empty parts on which the code is a direct sum.
bool indecomposable(const Rows& G, int q);

// The distinct non-zero codewords of the row space of G.
Rows nonzero_codewords(const Rows& G, int q);

// One key per code: equal keys exactly when the codes are monomially
// equivalent (semilinear: equivalent up to a monomial map and one field
// automorphism on all entries). The key is nauty's canonical form of the
// graph whose vertices are the non-zero codewords, the pairs (coordinate,
// non-zero element) and the coordinates: a codeword is joined to
// (j, its entry at j) for every j where the entry is not zero, (j, mu) to j,
// and for q > 2 an arc runs from (j, mu) to (j, g mu), g primitive, so that
// only scalars move the pairs of one coordinate. Semilinear keys are the
// least key over the conjugates. Empty strings when dreadnaut fails.
std::vector<std::string> monomial_class_keys(const std::vector<Rows>& codes, int q);
std::vector<std::string> semilinear_class_keys(const std::vector<Rows>& codes, int q);

// The same decision for codes of rank 2 by their columns as points of the
// projective line: equal keys exactly when the multisets of points (zero
// columns counted apart) are images of each other under PGL(2, q) (with
// `semilinear`, under PGammaL(2, q)). G must have rank 2.
std::vector<std::string> projective_line_class_keys(const std::vector<Rows>& codes, int q,
                                                    bool semilinear);

// The codes as blocks of the matrix text format ("? m n q", then the rows,
// in comma form for q > 9).
std::string code_blocks_text(const std::vector<Rows>& codes, int q);

}  // namespace kodra_test
