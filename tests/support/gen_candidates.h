// Candidate codes of the generation program set up by hand, and the
// arithmetic of small fields done directly (not through the field tables),
// for checks by brute force (spectra: brute_class_spectrum of codes.h).
#pragma once

#include <cstdint>
#include <random>
#include <vector>

namespace kodra {

using int_rows = std::vector<std::vector<int>>;

// Arithmetic of GF(q) for q = 2, 3, 4, 5, 7 in the system's encoding (GF(4):
// element c0 + 2 c1 is c0 + c1 x modulo x^2 + x + 1).
struct small_field {
  int q;
  int add(int a, int b) const;
  int mul(int a, int b) const;
  int conj(int a) const;  // a^2 for q = 4, a otherwise
};

// gen_code := the candidate [A | I] of level k = a.size() with target
// length N and dimension K (A has N - K columns); q, d, DD as given.
void set_candidate(int q, int N, int K, const int_rows& a, int d = 1, int DD = 0);

// Rows 1..k of gen_code over columns 1..n.
int_rows candidate_rows();

// Least weight of a non-zero x with sum_c x_c rows[r][c] = 0 for every row,
// searched up to weight `cap` (cap + 1 when there is none).
int brute_dual_distance(const small_field& f, const int_rows& rows, int cap);

// Random rows of A in lexicographic column order (columns sorted as read
// from row 1 down), entries uniform over 0..q-1.
int_rows random_sorted_columns(std::mt19937& rng, int q, int k, int width);

}  // namespace kodra
