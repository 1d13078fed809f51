// The geometry structure of a code: its columns as points of PG(k-1, q)
// with multiplicities, labelled through their incidence with the hyperplanes
// (the simplex codewords, pcwords).
//
// Coarse structure: `mat` has pgn rows (hyperplanes) and one column per
// distinct point v of the code; entry 1 when hyperplane i's codeword is
// non-zero at the point (the point is off the hyperplane). The colour of
// point v is multiplicity * 113 + s_v, s_v being the sum, over the
// hyperplanes off v, of the weight of the code's codeword of that hyperplane,
// taken mod 113: an injective key of (multiplicity, s_v), so codes that
// differ in their multiplicities never share a form.
//
// Finer structure: `mat` has pgn rows and pgn columns (every point of the
// space), coloured by the code's multiplicity (0 off the code). It replaces
// the coarse one for q = 4 and whenever a generator the search found on the
// coarse one is not induced by a linear map. For k >= 3 its group is the
// stabiliser of the point multiset in PGammaL(k, q); for k <= 2 it is not a
// complete invariant (every colour-preserving permutation of PG(1, q) is an
// automorphism), so inequivalent codes of dimension 2 can share its form.
//
// Which structure a code gets depends only on its class under PGammaL(k, q):
// a semilinear map between two codes carries the coarse group of one onto
// that of the other, and conjugating a linearly induced permutation by it
// gives a linearly induced one. When the coarse structure is kept, its group
// is the group of permutations that the stabiliser of the point multiset in
// PGammaL(k, q) induces on the distinct points (every element of the group
// is induced by a linear map, and every element of the stabiliser induces
// one): the stabiliser's order divided by the order of its subgroup that
// fixes every distinct point. Every correspondence between two codes with
// equal coarse forms is then one correspondence times that group, so the
// codes are PGammaL-equivalent exactly when the correspondence the store
// finds is induced by a semilinear map (verify_stored_linear).
#pragma once

#include <cstdint>

#include "core/records.h"

namespace kodra {

extern int32_t pgn;     // points of PG(k-1, q) of the last structure built
extern int32_t allaut;  // structures whose search found a generator (whole run)
extern int32_t WRONg;   // structures with a generator that failed the linear-map check
extern int32_t alllpg;  // finer structures built

// Builds and labels the geometry structure of `code` (rows m, columns n over
// code.q, the current field). Result 1 when the coarse structure was kept, 0
// when the finer one replaced it, -1 when the code was refused with a
// console message (rank 0, or a space of more than PG_MAX_POINTS points);
// then `mat` and the search results are not those of this code. Sets `mat`,
// `invt`, `col_colours`, `invt_on`, the search results, `pgn`, the
// counters, `infsettv` (three sets) and `pcwords`.
int build_geometry_structure(const qmat& code);

}  // namespace kodra
