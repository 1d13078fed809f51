// Power moments of the transform table: the research run behind the hidden
// item 12 of the weights-and-distance program, and the moment sums over the
// rows of a 64-bit transform table (an lmat of rows 1..m, entries 0..q-1).
//
// For a row u the difference sum is s(u) = sum over j = 1..q-1 of
// (entry 0 - entry j). After the transform of the indicator table of a code
// whose N points are its columns (one column per point), s(u) =
// (q - 1) N - q wt(uG). All arithmetic is on unsigned 64-bit values with
// wrap-around, except where a 32-bit result is stated (the low 32 bits).
#pragma once

#include <cstdint>

#include "core/records.h"

namespace kodra {

// init_globals, the field tables of GF(3), then exam_power_experiment.
void run_exam_experiment();

// For every code of "EXAM" in the current folder (a message when there is
// no such file): the indicator table T1 of its column points and its
// transform, then for r = 2..8 the table T2 of s(u)^r per point and its
// transform, every table dumped to "RES" (appended), until the first r for
// which no point has s(u) + c^r = 0 in 32-bit arithmetic, c being the number
// of points times q - 1. "RES1" is emptied. Codes over a field without the
// transform, or too large for the table, are skipped with a message.
void exam_power_experiment();

// Target rows 1..m (m of the source) := 0 in entries 0..q-1, then entry 1
// of row u := s(u) of the source to the power U (s(u) itself for U <= 1).
// Returns the sum of the written values, low 32 bits. U > 8 ends the run
// with the assertion report "8 < U" (unit dist_int).
int32_t moment_power_table(const lmat& source, lmat& target, int U);

// Every entry j >= 1 of rows 1..m := entry 0 - entry j; returns the sum of
// these differences over the rows (low 32 bits).
int32_t moment_sum1(lmat& table);
// The same entries; returns the sum over the rows of the square of each
// row's sum of differences (low 32 bits).
int32_t moment_sum2(lmat& table);
// Every row: entry 1 := s(u) of its old entries, the others := 0; returns
// the sum of the s(u).
uint64_t moment_row_sums(lmat& table);
// As moment_row_sums with s(u)^power for power 2, 3 or 4 (s(u) for any other
// power); returns the sum of the written values.
uint64_t moment_power_sum(lmat& table, int power);

}  // namespace kodra
