// Weight spectrum by a fast transform over the points of PG(k-1, q), for
// q in {2, 3, 4, 5, 7}, without enumerating codewords.
//
// Point numbering: a non-zero vector x of length k is scaled so that its last
// non-zero coordinate (position p) is 1, giving u; its point number is
// theta_(k-p+1) + sum_{i<p} u_i theta_(k-i), theta_i = (q^i - 1)/(q - 1).
// This numbers the points 1..theta_k; the zero vector gets 0.
//
// The table (`charvec_table`, an imat) has rows 0..theta_k of q entries
// (0..q-1). After charvec_counts entry 1 of row index(c) counts the columns c
// of the code on that point (row 0: the zero columns). After the transform
// entry j of row u (u in normal form) counts the non-zero columns c' (normal
// form) with u . c' = j; so the codeword uG has weight (n - z) - entry 0,
// z the zero columns, and `Bspec` gets one count per scalar class.
//
// The 64-bit twin (`charvec_table64`, an lmat) holds an indicator table and
// runs the same walk without the spectrum step.
#pragma once

#include <cstdint>

#include "core/records.h"

namespace kodra {

extern imat charvec_table;    // the spectrum table of the last transform
extern lmat charvec_table64;  // its 64-bit twin

// theta_k = (q^k - 1)/(q - 1) for k = 0..32 (theta_0 = 0), in 64 bits; 0
// when k is outside 0..32 or q < 2.
uint64_t charvec_theta(int k, int q);

// Largest table the transform accepts: theta_k * q entries.
constexpr uint64_t kCharvecMaxEntries = uint64_t{1} << 28;

// 1 for q in {2, 3, 4, 5, 7}: the fields whose butterfly is written out.
bool charvec_field_supported(int q);

// Checks k and q for a table; prints a line naming the reason and returns
// false when q is not a transform field, k < 1, or theta_k * q exceeds
// kCharvecMaxEntries (which also keeps k <= 32 and the row count in 32 bits).
bool charvec_size_ok(int k, int q);

// Shape the table to rows 0..theta_k of q entries over q, contiguous, with
// every entry 0 and its k field := k; the scratch to rows 1..q of q entries.
// Both return false after the message of charvec_size_ok.
bool charvec_table_shape(imat& table, imat& scratch, int k, int q);
bool charvec_table64_shape(lmat& table, lmat& scratch, int k, int q);

// The whole calling order on `charvec_table`: checks, shaping, infsettv
// shaped for the code's length (Bspec 0..n), charvec_counts and
// spectrum_by_charvec. true: Bspec[w] = A_w / (q - 1) for w >= 1 and Bspec[0]
// the points whose codeword is zero (dependent rows). false: the code was
// refused with a message and Bspec is not a spectrum.
bool spectrum_by_transform(const qmat& code);

// ---- The steps (the table must be shaped as above) ----

// For every column of the code: entry 1 of row index(column) += 1.
void charvec_counts(const qmat& code, imat& table);
// The walk over levels 2..k, then Bspec[0..n] (n = infsettv.n). Returns false
// (table untouched) when the table's q is not a transform field.
bool spectrum_by_charvec(imat& table, imat& scratch);
// One block of one level: rows f+1..f+b, sub-blocks of e = theta_(i-1) rows,
// apex row f+b.
void charvec_transform_block(imat& table, imat& scratch, int64_t f, int64_t e, int64_t b);
// V_t := row f + v + t e for t = 0..q-1 (scratch row t + 1).
void charvec_gather(imat& table, imat& scratch, int64_t e, int64_t v, int64_t f);
// Entry t of row r := the sum of the q entries of V_t.
void charvec_block_totals(imat& table, imat& scratch, int64_t r);
// Row f + v + m e, entry j := sum over t of V_t[j - m t] (GF(q) arithmetic),
// m = 0..q-1; writes nothing for a q outside the transform fields.
void charvec_butterfly(imat& table, imat& scratch, int64_t e, int64_t v, int64_t f);
// The butterfly written out for one field whatever the table's q.
void charvec_butterfly_q3(imat& table, imat& scratch, int64_t e, int64_t v, int64_t f);
void charvec_butterfly_q7(imat& table, imat& scratch, int64_t e, int64_t v, int64_t f);

// 64-bit twins.
void charvec_indicator64(const qmat& code, lmat& table);  // entry 1 of row index(column) := 1
bool charvec64_transform(lmat& table, lmat& scratch);     // the walk alone
void charvec64_transform_block(lmat& table, lmat& scratch, int64_t f, int64_t e, int64_t b);
void charvec64_gather(lmat& table, lmat& scratch, int64_t e, int64_t v, int64_t f);
void charvec64_block_totals(lmat& table, lmat& scratch, int64_t r);
void charvec64_butterfly(lmat& table, lmat& scratch, int64_t e, int64_t v, int64_t f);

// Entry 0 of row a += entry 1 of row b; returns row a.
int32_t* add_first_count_i32(imat& table, int64_t a, int64_t b);
uint64_t* add_first_count_u64(lmat& table, int64_t a, int64_t b);

}  // namespace kodra
