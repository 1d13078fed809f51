// Whether a permutation of the distinct points of a code is induced by an
// invertible linear map of GF(q)^k.
//
// The distinct points are those of the coarse geometry structure: invt.n
// points, point v having the number invt.pointnum[v] (numbering of
// canon/projective.h), the first k of them being the unit vectors e_1..e_k.
// With a_c the normalised image of e_c (frame_table column c), the candidate
// maps are M e_c = lambda_c a_c. Frame points x (points of the code, one per
// level, chosen until every coordinate is non-zero in one of them) with
// images w give the equations M x = mu w; for every choice of the mu the
// system is solved for the lambda, and the map passes when every lambda is
// non-zero and M sends every distinct point to a multiple of its image.
//
// The verdict is exact: a linear map with M e_c in <a_c> and every point sent
// onto its image exists exactly when the check answers 1. When the frame
// points cover every coordinate the lambda are unique for the right mu, so
// the search over the mu finds them; the mu of level 1 only fixes the common
// scale of M and is taken to be 1. Up to k levels are allowed, and each level
// covers a new coordinate, so covering never fails.
#pragma once

#include <cstdint>
#include <vector>

#include "canon/canonmem.h"
#include "core/init.h"
#include "core/records.h"

namespace kodra {

// Columns 1..k: the solved map M; column 0: the vector of an image point;
// column k+1: M applied to a point; columns k+2..k+q-1: its multiples by the
// elements 2..q-1. Rows 1..k.
extern imat map_table;
// Per coordinate 1..k: 0 uncovered, 3 some chosen frame point is non-zero there.
extern std::vector<int32_t> cover_marks;
// Coordinates 1..k still uncovered after the last frame point.
extern int32_t uncovered_count;
// level_mult[L]: the scalar mu assumed for the image of level L's frame point.
extern std::vector<int32_t> level_mult;
// For the stored-form check: stored_point_image[v] is the point number, in
// the stored code's numbering, that the current code's distinct point v
// corresponds to (v = 1..invt.n).
extern std::vector<int32_t> stored_point_image;

// Shapes frame_table (rows and columns 0..k), map_table (rows 0..k, columns
// 0..k+q-1), cover_marks and level_mult for a check in dimension k over
// GF(q). Contents are not kept when a table grows.
void linear_map_tables_fit(int32_t k, int32_t q);

// frame_table (point_to_vector) or map_table (point_to_vector_b) column c,
// rows 1..k := the normalised vector of point p of PG(k-1, q), q the current
// field's.
void point_to_vector(int32_t c, int32_t k, int32_t p);
void point_to_vector_b(int32_t c, int32_t k, int32_t p);

// 1 when generator u (col_gens[u], 1..ngens) of the last search, a
// permutation of the distinct points, is induced by a linear map, else 0.
// The caller has fitted the tables and written the image of e_v into
// frame_table column v (v = 1..k).
int verify_generator_linear(int32_t k, int32_t q, int32_t u);
// The steps of the check. choose_basis_point adds level L's rows to P (its
// row count becomes k L) and returns 1, or returns 0 when no point of the
// code is non-zero on an uncovered coordinate (at level 1 a point equal to
// some a_c counts as covering nothing). search_multipliers sets result to 1
// when some mu for levels l..L (the earlier ones fixed) passes check_linear_map.
int choose_basis_point(qmat& P, int32_t k, int32_t u, int32_t L);
void search_multipliers(int32_t l, int32_t L, int32_t q, int& result, qmat& Q, qmat& P,
                        int32_t u);
// Solves P's system for the current level_mult in Q (its own storage) and
// checks every point: 1 or 0.
int check_linear_map(qmat& Q, qmat& P, int32_t L, int32_t u);

// For the correspondence with an equal stored form (stored_point_image), the
// store's extra test in the geometry run: 1 when a semilinear map, a linear
// map followed by one field automorphism x -> x^(p^e) on every entry, sends
// every distinct point onto the point it corresponds to, else 0. Each
// automorphism is tried in turn on the same exact linear check, so over a
// prime field this is the linear decision. Fits the tables and writes the
// frame from the correspondence itself; a correspondence naming no point of
// PG(k-1, q) answers 0. stored_point_image is left as it was.
int verify_stored_linear(int32_t k, int32_t q);
int choose_basis_point_stored(qmat& P, int32_t k, int32_t L);
void search_multipliers_stored(int32_t l, int32_t L, int32_t q, int& result, qmat& Q, qmat& P);
int check_linear_map_stored(qmat& Q, qmat& P, int32_t L);
// stored_point_image[cols.elements[j]] := labels row 0 entry j (j = 1..n):
// the stored point at each canonical position, given to the current point
// at the same position.
void load_stored_correspondence(const imat& labels, const opart& cols, int32_t n);

// ---- Offered besides; nothing in the programs calls them ----

// 1 when level >= 2 or frame_table column 0 differs from every column 1..k.
int check_value_for_level(int32_t k, int32_t unused, int32_t level);
// 1 when the matrix in frame_table columns 1..k maps every distinct point to
// a distinct point of the code with the same multiplicity, else 0.
int check_map_preserves_points(int32_t k);

}  // namespace kodra
