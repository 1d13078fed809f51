/*
 * Builds the lookup tables of one finite field at a time in global arrays, so that elements are
 * added, multiplied and inverted by index. set_field turns away unsupported sizes and starts
 * field_setup, which leads q = 2 to fixed tables, an odd prime to modular arithmetic and a prime
 * power to polynomial arithmetic. The extension path first builds GF(p) in the gf_ arrays, copies
 * it to the base_ arrays and then overwrites the gf_ arrays with GF(q). The polynomial arithmetic
 * reads the base_ arrays, so that copy must exist for the same p beforehand.
 */
#include "core/field.h"

#include <cstdio>

#include "core/shared_state.h"

namespace kodra {

int gf_add[65][65];
int gf_mul[65][65];
int gf_inv[72];
int gf_neg[72];
int gf_log[72];
uint64_t qpow[65];
int gf_struct[130][130];
int field_q = 0;
char field_char = 2;

// The classification tables are constants; they are filled statically so that
// a field can be built before init_globals has run (init_globals writes the
// same values again).
char charq[65] = {1, 1, 2,  3,  2, 5,  1, 7,  2, 3,  1, 11, 1, 13, 1, 1,  2,
                  17, 1, 19, 1,  1, 1,  23, 1, 5, 1,  3,  1, 29, 1, 31, 2, 1,
                  1, 1,  1, 37, 1, 1,  1,  41, 1, 43, 1,  1, 1,  47, 1, 7, 1,
                  1, 1,  53, 1, 1,  1,  1,  1, 59, 1, 61, 1, 1,  2};
int primroot[64] = {0, 0, 1, 2, 0, 2, 0, 3, 0, 0, 0, 2, 0, 2, 0, 0, 0, 3, 0, 2, 0, 0,
                    0, 5, 0, 0, 0, 0, 0, 2, 0, 3, 0, 0, 0, 0, 0, 2, 0, 0, 0, 6, 0, 3,
                    0, 0, 0, 5, 0, 0, 0, 0, 0, 2, 0, 0, 0, 0, 0, 2, 0, 2, 0, 0};

int base_add[8][8];
int base_mul[8][8];
int base_inv[8];
int base_neg[8];

int gf_block_p = 0;
int gf_block_row[8][65];
int gf_block_pattern[8][65];

namespace {

constexpr uint64_t kHighBit = 1ull << 63;

struct primitive_polynomial {
  int q;
  int p;
  int m;
  int coeff[7];  // c0..cm, monic
};

// The row {9, 3, 2, {2, 1, 1}} is x^2 + x + 2 over GF(3), so x^2 = 2x + 1 there and element 3 (x)
// times itself is 1 + 2 * 3 = 7.
constexpr primitive_polynomial kPolynomials[] = {
    {4, 2, 2, {1, 1, 1}},
    {8, 2, 3, {1, 1, 0, 1}},
    {16, 2, 4, {1, 1, 0, 0, 1}},
    {32, 2, 5, {1, 0, 1, 0, 0, 1}},
    {64, 2, 6, {1, 1, 0, 0, 0, 0, 1}},
    {9, 3, 2, {2, 1, 1}},
    {27, 3, 3, {1, 2, 0, 1}},
    {25, 5, 2, {2, 1, 1}},
    {49, 7, 2, {3, 1, 1}},
};

bool is_prime_up_to_64(int q) {
  if (q < 2 || q > 64) return false;
  for (int d = 2; d * d <= q; ++d)
    if (q % d == 0) return false;
  return true;
}

poly zero_poly(int p) {
  poly a{};
  a.p = p;
  a.deg = -1;
  return a;
}

poly element_poly(int e, int p) {
  poly a = zero_poly(p);
  for (int i = 0; i < 8 && e > 0; ++i) {
    a.c[i] = e % p;
    e /= p;
  }
  poly_normalise(a);
  return a;
}

// Fills the structure pattern for q with the exponent set D = {p^j < q}.
void build_struct(int q, int p) {
  const int size = 2 * q - 1;
  for (int r = 0; r < size; ++r)
    for (int c = 0; c < size; ++c) gf_struct[r][c] = 0;
  for (int t = 0; t <= q - 2; ++t) {
    gf_struct[2 * t + 1][t + 1] = 1;
    gf_struct[2 * t + 2][t + 1] = 1;
  }
  for (int s = 0; s <= q - 2; ++s) {
    const int col = q + s;
    // This one goes to the first row of pair s alone and tells its two rows apart: for q > 2 no d
    // below is 0 modulo q - 1, so row 2s+2 keeps a zero in this column.
    gf_struct[2 * s + 1][col] = 1;
    for (int d = 1; d < q; d *= p) {
      // Solves t + d = s modulo q - 1. In C++ the remainder takes the sign of the dividend, so q -
      // 1 is added before the second reduction: q = 4, s = 0, d = 2 gives -2, then 1.
      const int t = ((s - d) % (q - 1) + (q - 1)) % (q - 1);
      gf_struct[2 * t + 1][col] = 1;
      gf_struct[2 * t + 2][col] = 1;
    }
  }
}

// Element blocks of the prime field p in {3, 5, 7}.
void build_blocks(int p) {
  gf_block_p = p;
  int lg[8] = {};
  int g = primroot[p];
  int x = 1;
  for (int i = 0; i <= p - 2; ++i) {
    lg[x] = i;
    x = (x * g) % p;
  }
  const int width = 2 * p - 2;
  for (int t = 1; t <= p - 1; ++t) {
    for (int c = 0; c < width; ++c) gf_block_pattern[t][c] = 0;
    gf_block_pattern[t][(2 * t - 2) % width] = 1;
    gf_block_pattern[t][(2 * t) % width] = 1;
    gf_block_pattern[t][(2 * t + 1) % width] = 1;
  }
  // Row r of block e is a cyclic shift by the logarithm of e, plus 1 because pattern rows start at
  // 1: p = 5, g = 2, e = 3 has lg 3, so r = 2 gives (2 + 3) % 4 + 1 = 2.
  for (int e = 1; e <= p - 1; ++e)
    for (int r = 0; r <= p - 2; ++r) gf_block_row[e][r] = ((r + lg[e]) % (p - 1)) + 1;
}

}  // namespace

// Each prime power listed here needs a row in kPolynomials and its prime in charq; without the row
// the extension builder returns early, with field_q already changed and the old tables in place.
bool field_supported(int q) {
  switch (q) {
    case 4: case 8: case 9: case 16: case 25: case 27: case 32: case 49: case 64:
      return true;
    default:
      return is_prime_up_to_64(q);
  }
}

bool set_field(int q) {
  if (!field_supported(q)) return false;
  if (q == field_q) return true;
  field_q = q;
  if (q > 4) {
    word_packing = 0;
    pair_invariant_option = 0;
  }
  qpow[0] = 1;
  field_setup(q);
  return true;
}

void field_setup(int q) {
  for (int j = 1; j <= 64; ++j) {
    // For q = 2 the loop stops here once qpow[63] = 2^63 is stored, and qpow[64] keeps its earlier
    // value.
    if (qpow[j - 1] >= kHighBit) break;
    qpow[j] = qpow[j - 1] * static_cast<uint64_t>(q);  // wraps modulo 2^64
  }
  if (q > 2)
    field_tables_prime(q);
  else
    field_tables_small(q);
}

void field_tables_prime(int q) {
  if (q < 3 || q > 64) return;
  field_char = charq[q];
  if (charq[q] != q) {
    field_tables_extension(q);
    return;
  }
  for (int a = 0; a < q; ++a)
    for (int b = 0; b < q; ++b) {
      gf_add[a][b] = (a + b) % q;
      gf_mul[a][b] = (a * b) % q;
    }
  gf_inv[0] = 0;
  gf_neg[0] = 0;
  for (int a = 1; a < q; ++a)
    for (int b = 1; b < q; ++b) {
      if (gf_mul[a][b] == 1) gf_inv[a] = b;
      if (gf_add[a][b] == 0) gf_neg[a] = b;
    }
  const int g = primroot[q];
  gf_log[0] = 0;
  int x = 1;
  // Runs from g^1 to g^(q-1) = 1, whose exponent the remainder turns into 0. The added 1 keeps the
  // value 0 for the zero element: q = 5, g = 2 gives the logs 2, 3, 4, 1 to the elements 2, 4, 3,
  // 1.
  for (int i = 1; i <= q - 1; ++i) {
    x = (x * g) % q;
    gf_log[x] = (i % (q - 1)) + 1;
  }
  build_struct(q, q);
}

void field_tables_extension(int q) {
  const primitive_polynomial* entry = nullptr;
  for (const auto& candidate : kPolynomials)
    if (candidate.q == q) entry = &candidate;
  if (entry == nullptr) return;  // not an extension field of the table
  const int p = entry->p;
  poly f = zero_poly(p);
  for (int i = 0; i <= entry->m; ++i) f.c[i] = entry->coeff[i];
  poly_normalise(f);

  field_tables_small(p);
  for (int a = 0; a < p; ++a) {
    for (int b = 0; b < p; ++b) {
      base_add[a][b] = gf_add[a][b];
      base_mul[a][b] = gf_mul[a][b];
    }
    base_inv[a] = gf_inv[a];
    base_neg[a] = gf_neg[a];
  }

  // Powers of x: gf_log[x^k] := k for now (1 is x^0).
  gf_log[0] = 0;
  gf_log[1] = 0;
  poly x = zero_poly(p);
  x.c[1] = 1;
  poly_normalise(x);
  poly cur = element_poly(1, p);
  poly_print(cur);
  // x is primitive, so its powers up to q - 2 reach each non-zero element once. In GF(4) the
  // elements 1, 2, 3 get the exponents 0, 1, 2.
  for (int k = 1; k <= q - 2; ++k) {
    poly_mulmod(cur, x, f);
    gf_log[poly_value(cur, p)] = k;
    poly_print(cur);
  }

  for (int i = 0; i < q; ++i) {
    const poly pi = element_poly(i, p);
    for (int j = i; j < q; ++j) {
      const poly pj = element_poly(j, p);
      poly product = pi;
      poly_mulmod(product, pj, f);
      gf_mul[i][j] = gf_mul[j][i] = poly_value(product, p);
      poly sum = pi;
      poly_add(sum, pj);
      gf_add[i][j] = gf_add[j][i] = poly_value(sum, p);
    }
  }

  gf_neg[0] = 0;
  for (int e = 1; e < q; ++e) {
    poly a = element_poly(e, p);
    for (int i = 0; i <= a.deg; ++i) a.c[i] = base_neg[a.c[i]];
    poly_normalise(a);
    gf_neg[e] = poly_value(a, p);
  }

  int element_of_power[72] = {};
  for (int e = 1; e < q; ++e) element_of_power[gf_log[e]] = e;
  gf_inv[0] = 0;
  gf_inv[1] = 1;
  // x^k times x^(q-1-k) is 1. In GF(4) element 2 has exponent 1, so its inverse is the element of
  // exponent 2, which is 3. Element 1 is set by hand because index q - 1 is not filled.
  for (int e = 2; e < q; ++e) gf_inv[e] = element_of_power[(q - 1) - gf_log[e]];
  // Moves to the stored form, exponent plus 1. This must follow the inverses, which need the plain
  // exponents.
  for (int e = 1; e < q; ++e) gf_log[e] += 1;

  build_struct(q, p);
}

void field_tables_small(int q) {
  if (q == 2) {
    gf_add[0][0] = 0;
    gf_add[0][1] = 1;
    gf_add[1][0] = 1;
    gf_add[1][1] = 0;
    gf_mul[0][0] = 0;
    gf_mul[0][1] = 0;
    gf_mul[1][0] = 0;
    gf_mul[1][1] = 1;
    gf_inv[0] = gf_neg[0] = 0;
    gf_inv[1] = gf_neg[1] = 1;
    return;
  }
  if (q != 3 && q != 5 && q != 7) return;
  for (int a = 0; a < q; ++a)
    for (int b = 0; b < q; ++b) {
      gf_add[a][b] = (a + b) % q;
      gf_mul[a][b] = (a * b) % q;
    }
  gf_inv[0] = gf_neg[0] = 0;
  for (int a = 1; a < q; ++a)
    for (int b = 1; b < q; ++b) {
      if ((a * b) % q == 1) gf_inv[a] = b;
      if ((a + b) % q == 0) gf_neg[a] = b;
    }
  build_blocks(q);
}

// ---- polynomials over GF(p) ----

void poly_normalise(poly& a) {
  int d = 7;
  while (d >= 0 && a.c[d] == 0) --d;
  a.deg = d;
}

void poly_add(poly& dst, const poly& src) {
  for (int i = 0; i < 8; ++i) dst.c[i] = base_add[dst.c[i]][src.c[i]];
  poly_normalise(dst);
}

void poly_reduce(poly& a, const poly& f) {
  poly_normalise(a);
  if (f.deg < 0) return;
  const int lead_inverse = base_inv[f.c[f.deg]];
  // Each round subtracts the multiple of f that cancels the leading term, so the degree falls and
  // the loop ends. Over GF(3), x^2 modulo x^2 + x + 2 becomes 2x + 1 in one round.
  while (a.deg >= f.deg) {
    const int shift = a.deg - f.deg;
    const int factor = base_mul[a.c[a.deg]][lead_inverse];
    for (int i = 0; i <= f.deg; ++i)
      a.c[i + shift] = base_add[a.c[i + shift]][base_neg[base_mul[factor][f.c[i]]]];
    poly_normalise(a);
  }
}

void poly_mulmod(poly& dst, const poly& src, const poly& f) {
  // Horner over the coefficients of src, reducing after every shift, so no
  // intermediate degree passes that of f.
  poly factor = dst;
  poly_reduce(factor, f);
  poly result = zero_poly(dst.p);
  for (int i = src.deg; i >= 0; --i) {
    for (int j = 7; j > 0; --j) result.c[j] = result.c[j - 1];
    result.c[0] = 0;
    poly_reduce(result, f);
    for (int j = 0; j <= factor.deg; ++j)
      result.c[j] = base_add_mul(result.c[j], src.c[i], factor.c[j]);
    poly_normalise(result);
  }
  // Written last, so src or f may be the same object as dst.
  dst = result;
}

void poly_print(const poly& a) {
  std::printf("\n st=%d ", a.deg);
  for (int i = 0; i <= a.deg; ++i) std::printf(" %d ", a.c[i]);
  std::printf("  -- %d   \n", poly_value(a, a.p));
}

void poly_copy(poly& dst, const poly& src) { dst = src; }

// Starts from 1 and multiplies by src once per round, so the cost grows with count, and a count of
// 0 or less gives 1.
void poly_powmod(poly& dst, const poly& src, int count, const poly& f) {
  poly result = zero_poly(src.p);
  result.c[0] = 1;
  poly_normalise(result);
  for (int i = 0; i < count; ++i) poly_mulmod(result, src, f);
  dst = result;
}

int poly_value(const poly& a, int base) {
  int value = 0;
  for (int i = a.deg; i >= 0; --i) value = value * base + a.c[i];
  return value;
}

int base_inverse(int a) { return base_inv[a]; }

int base_add_mul(int a, int b, int c) { return base_add[a][base_mul[b][c]]; }

}  // namespace kodra
