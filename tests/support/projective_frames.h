// Point multisets of PG(k-1, q) up to PGammaL(k, q), decided apart from the
// system by brute force over charts, for the tests of the geometry run.
//
// The distinct points of the non-zero columns of G (rank k) are counted with
// their multiplicities. A chart is an ordered frame of the points (k + 1 of
// them, any k independent) together with a field automorphism sigma: the
// unique projective map that sends sigma of the frame to e_1, ..., e_k,
// (1, ..., 1), applied after sigma. When the points hold no frame, a chart is
// an ordered basis of them, a diagonal scaling (the first entry 1) and sigma
// instead. Charts correspond one to one to the elements h of PGammaL(k, q)
// that send the chosen points to the reference points, so:
// - the least image of the multiset over its charts is a class key: equal
//   keys exactly when the multisets are PGammaL-equivalent;
// - the charts giving the image of a fixed chart are as many as the
//   multiset's stabiliser has elements, and those giving it point by point
//   as many as the subgroup fixing every distinct point.
// Arithmetic goes through the current field tables: call set_field(q) first.
#pragma once

#include <cstdint>
#include <random>
#include <vector>

#include "support/gf_linear.h"

namespace kodra_test {

struct semilinear_points {
  std::vector<int> key;             // the least image: (point, multiplicity) pairs, sorted
  uint64_t stabiliser = 0;          // order of the stabiliser in PGammaL(k, q)
  uint64_t fixing_every_point = 0;  // order of its subgroup fixing every distinct point
};

semilinear_points classify_semilinear_points(const Rows& G, int q);

// A random code of rank 3 whose points are made by incidence: `start`
// random points, then points where the lines through two pairs of points
// already chosen meet (a random point when no new meet turns up), `count`
// distinct points in all, one column each. Such configurations have many
// collinear triples.
Rows random_meet_configuration(int q, int start, int count, std::mt19937& rng);

}  // namespace kodra_test
