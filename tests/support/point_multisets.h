// An independent classification of small linear codes for the generation
// tests, by brute force over point multisets, with its own field arithmetic
// (small_field) and linear algebra.
//
// A code of length n and dimension k with no zero coordinate is, up to
// monomial equivalence, a multiset of n points of PG(k-1, q) that spans the
// space, up to PGL(k, q); with a field automorphism too (semilinear
// equivalence, q = 4) up to PGammaL(k, q). For q = 2 monomial is permutation
// equivalence. Weights: the codeword u.G has weight n minus the number of
// points (with multiplicity) on the hyperplane u^perp.
//
// Every class has a member that contains the k unit points, so only those
// multisets are listed; the canonical key of a multiset is its least sorted
// image under the maps that send an ordered basis of its points to the unit
// points (the set of such images is the same for equivalent multisets).
#pragma once

#include <cstdint>
#include <vector>

namespace kodra_test {

struct class_filter {
  int q = 2;
  int k = 2;
  int n = 2;
  int d = 1;                     // every non-zero weight at least d
  int divisor = 1;               // every weight a multiple of it
  std::vector<int> banned;       // weights no codeword may have
  bool self_orthogonal = false;  // Euclidean (q = 2, 3) or Hermitian (q = 4)
  int dual_distance = 0;         // every set of fewer columns is independent
  bool semilinear = false;       // classes under PGammaL instead of PGL
};

// Classes of codes of length exactly n with no zero coordinate.
uint64_t count_full_length_classes(const class_filter& f);

// Classes of codes of length n that may have zero coordinates: the full-length
// classes of every length k..n (zero coordinates change no weight and keep
// self-orthogonality).
uint64_t count_classes_with_zero_columns(class_filter f);

// Generator matrices (rows of elements) of one representative per class of
// count_full_length_classes, in the order of their keys.
std::vector<std::vector<std::vector<int>>> full_length_class_representatives(
    const class_filter& f);

// The order of the group of maps A (in GL(k, q); in GammaL(k, q) with
// `semilinear`) that map the multiset of the non-zero columns of G (as points,
// with their multiplicities) onto itself: q - 1 times the order of its
// stabiliser in PGL (PGammaL). For a code without repeated points this is the
// order of its monomial (semilinear) automorphism group. G must have rank k.
uint64_t point_multiset_group_order(const std::vector<std::vector<int>>& G, int q,
                                    bool semilinear);

}  // namespace kodra_test
