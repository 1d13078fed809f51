// Points of the projective space PG(k-1, q) and the codewords of the simplex
// code, one per hyperplane.
//
// Point numbering: the P = (q^k - 1)/(q - 1) points are numbered 1..P in k
// blocks t = 0..k-1 of q^t points; block t starts at 1 + (q^t - 1)/(q - 1).
// The point with offset r (1..q^t) in block t is the column (rows 1..k) that
// is 0 in rows 1..k-t-1, 1 in row k-t, and holds the t base-q digits of
// r - 1 in rows k-t+1..k (row k the least significant). So point 1 is the
// unit vector with its 1 in row k, and points are ordered by the row of their
// leading 1 from the bottom up, then by the base-q value below it. Every
// column is normalised (first non-zero entry 1) before it is numbered.
//
// Field elements are their numbers 0..q-1; arithmetic goes through the tables
// of the current field (set_field).
#pragma once

#include <cstdint>
#include <vector>

#include "core/records.h"

namespace kodra {

// Largest k accepted by simplex_codewords: MDPG bounds k - 1.
constexpr int32_t MDPG = 50;
// Largest point count P of a space whose P x P tables (the simplex codewords,
// the finer geometry structure) are built: 2^14 points, 256 MiB per table.
constexpr int64_t PG_MAX_POINTS = 16384;

// Rows 1..P: one codeword of the simplex code of dimension pcwords_k over
// GF(pcwords_q) per one-dimensional subspace of messages, entry c being the
// inner product of the message with point c; row 0 is the zero word. valid
// is 1 while it is current for (pcwords_k, pcwords_q).
extern qmat pcwords;
extern int32_t pcwords_k;
extern int32_t pcwords_q;
// k x P matrix of the points (column c = point c) while pcwords is built;
// its rows are released afterwards.
extern qmat point_matrix;

// (q^k - 1)/(q - 1) for k >= 1, q >= 2; values beyond 2^62 are returned as
// INT64_MAX (no space that large is ever built). 0 for k <= 0.
int64_t pg_point_count(int32_t q, int32_t k);

// v[1..k] := the vector of point p of PG(k-1, q) (1 <= p <= P, else the run
// ends with the assertion report).
void pg_point_vector(int32_t q, int32_t k, int64_t p, int32_t* v);
// Column p of M (rows 1..M.m) := the vector of point p over GF(M.q).
void pg_point_to_column(qmat& M, int64_t p);
// Columns 1..P of M (shaped by the caller to M.m rows, P columns) := the
// points 1..P of PG(M.m - 1, q).
void pg_points_matrix(qmat& M, int32_t q);
// The point number of column j of M (rows 1..M.m over GF(M.q)), 0 for a zero
// column; the column is scaled in place so that its first non-zero entry is
// 1. A space whose point count exceeds INT32_MAX ends the run with the
// assertion report.
int32_t pg_column_to_point(qmat& M, int32_t j);

// The distinct points of the non-zero columns of M (M.m rows), in order of
// their first column: invt.pointnum[v] (point number), invt.INPinvcolval[v]
// (number of columns showing it) and invt.pointrank[v] (infsettv.vecrank of
// its first column when that is positive, else 0), v = 1..count; entries
// 0..M.n of the three arrays are cleared first and pointnum[0] := the largest
// multiplicity (1 when there is no point). M's columns are left normalised.
// Returns count.
int32_t columns_to_points(qmat& M);

// Makes pcwords current for (k, q) unless it already is. A build also
// appends infsettv's sets and the point matrix to "RRR" in the current
// folder. k > MDPG + 1 and point counts above PG_MAX_POINTS end the run with
// the assertion report (unit orbit) before anything is built; callers check
// pg_point_count first. k >= 1.
void simplex_codewords(qmat& points, int32_t q, int32_t k);
inline void simplex_codewords(int32_t q, int32_t k) { simplex_codewords(point_matrix, q, k); }

// The loopless q-ary Gray code over digits a[1..k]: every step changes one
// digit by +1 (mod q, on element numbers); counters start at 1, so the first
// change of a digit takes it from 0 to 1 and a higher digit moves only after
// it. The messages produced are exactly the vectors whose highest non-zero
// digit is 1, one per one-dimensional subspace, P in all.
struct gray_code {
  std::vector<int32_t> a, o, f;  // digits, counters, focus pointers, 0..k
  int32_t j = 1;                 // digit the next step changes; k + 1 when done
  int32_t q = 2, k = 1;
};
void gray_start(gray_code& g, int32_t q, int32_t k);
// One step: returns the digit changed (1..k) and its old value in *old, or 0
// when every message has been produced.
int32_t gray_next(gray_code& g, int32_t* old);

// ---- Offered besides; nothing in the programs calls them ----

// Prints the digits a[1..k] ("%d" each, then "\n") of every message of the
// Gray code and stores each, digit k in row 1, as the next column of M
// (shaped to k rows and P columns over q).
void gray_points_print(qmat& M, int32_t q, int32_t k);
// points := the k x P point matrix; T := the P x P 0/1 matrix with 1 where
// the integer sum of products of points i and j is divisible by q; both are
// appended to "RRR".
void pg_orthogonality_binary(qmat& points, qmat& T, int32_t q, int32_t k);
// points := the point matrix (appended to "RRR"); T := the P x P matrix of
// the inner products of the points over GF(q).
void pg_inner_product_matrix(qmat& points, qmat& T, int32_t q, int32_t k);
// T := the P x P 0/1 matrix with 1 where invt.pointnum[j] > 0 and points i
// and j are orthogonal over GF(q); appended to "RRR".
void pg_orthogonality_marked(qmat& T, int32_t q, int32_t k);
// set_field(q).
void set_field_wrapper(int32_t q);
// Sets the field, then 100 times (announced with " %d n") builds the inner
// product tables of PG(t-1, q) for t = 1..k.
void pg_product_test(int32_t q, int32_t k);
void empty_stub2();

}  // namespace kodra
