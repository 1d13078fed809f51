// Equivalence of linear codes decided apart from the system, for the tests
// of the codes run: random monomial images of a code, Frobenius conjugates,
// the decomposition test, and class keys from nauty's canonical graphs.
//
// Matrices are rows of field elements as in support/codes.h. Routines that
// compute in the field use the current tables: call set_field(q) first.
#pragma once

#include <cstdint>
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

// The order of the group of monomial maps of each code (zero coordinates
// with their scalars included), from dreadnaut's stabiliser indices on the
// graph of monomial_class_keys. Empty strings when dreadnaut fails.
std::vector<std::string> monomial_group_orders(const std::vector<Rows>& codes, int q);

// The same order for codes of rank 2 whose columns hold at least three
// distinct points of the projective line, without nauty: (q-1)^(z+1) z!
// |S| prod m_P!, z the zero columns, m_P the multiplicity of point P and S
// the stabiliser of the multiset of points in PGL(2, q).
uint64_t projective_line_group_order(const Rows& G, int q);

// The components of the code G over the current field (those of its
// matroid: the code is their direct sum, uniquely, and a monomial map takes
// components onto components), each as a generator matrix of full rank on
// its coordinates; `zeros` gets the number of zero coordinates, which belong
// to none.
std::vector<Rows> code_components(const Rows& G, int& zeros);

// Semilinear classes and group orders from the components. With s the
// automorphism a -> a^p, two codes are equivalent under monomial maps and
// one automorphism of the field exactly when, for some i, the monomial
// classes of the s^i(X) over the components X of one are those of the
// other's, counted with multiplicity (and their zero coordinates are as
// many); the group has order N z! (q-1)^z prod over the classes of
// k! |MAut(X)|^k, k the number of components in the class, z the zero
// coordinates and N the number of i for which the classes of the s^i(X)
// are those of the X. Components of rank 1 and 2 are decided by their
// points, larger ones by nauty (small codes only). Empty key and order when
// dreadnaut fails.
struct semilinear_class {
  std::string key;    // equal exactly for equivalent codes
  std::string order;  // the order of the code's semilinear group
};
std::vector<semilinear_class> semilinear_classes_by_components(const std::vector<Rows>& codes, int q);

// The codes as blocks of the matrix text format ("? m n q", then the rows,
// in comma form for q > 9).
std::string code_blocks_text(const std::vector<Rows>& codes, int q);

}  // namespace kodra_test
