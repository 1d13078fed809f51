// Arithmetic tables of the current finite field GF(q), q <= 64.
//
// Elements are the integers 0..q-1. For a prime q, element a is the residue
// a mod q. For q = p^m (m >= 2), element e = c0 + c1 p + ... + c(m-1) p^(m-1)
// stands for the polynomial c0 + c1 x + ... over GF(p) modulo the field's
// primitive polynomial; element p (the class of x) is the primitive element.
// Only entries for elements 0..q-1 are defined; the rest keep older values.
#pragma once

#include <cstdint>

namespace kodra {

extern int gf_add[65][65];
extern int gf_mul[65][65];
extern int gf_inv[72];   // gf_inv[0] = 0
extern int gf_neg[72];
extern int gf_log[72];   // gf_log[0] = 0, gf_log[g^i] = i + 1 (g primitive)
extern uint64_t qpow[65];  // q^j while the running product stays below 2^63 (wraps after)
// Field-structure pattern: rows and columns 0..2q-2 (row 0 and column 0 zero);
// pair t (rows 2t+1, 2t+2) joins column t+1 and the columns q + (t + d) mod (q-1),
// d a power of the characteristic below q.
extern int gf_struct[130][130];
extern int field_q;      // the q the tables were built for; 0 at start
extern char field_char;  // characteristic of the field being built; 2 at start

// Constant classification tables (also refilled by init_globals).
extern char charq[65];    // p for q = p^m <= 64, 1 elsewhere
extern int primroot[64];  // least primitive root of each prime <= 61, primroot[2] = 1

// Tables of the base prime field GF(p) while an extension field is built.
extern int base_add[8][8];
extern int base_mul[8][8];
extern int base_inv[8];
extern int base_neg[8];

// Element blocks of GF(3), GF(5), GF(7) (written when such a field is built
// as the base of an extension). gf_block_row[e][r] is the pattern row t of row
// r of the block of element e (e = 1..p-1, r = 0..p-2); gf_block_pattern[t]
// (t = 1..p-1) has ones in the columns 2t-2, 2t, 2t+1 mod 2p-2.
extern int gf_block_p;
extern int gf_block_row[8][65];
extern int gf_block_pattern[8][65];

// q = 2, the primes 3..61 and 4, 8, 9, 16, 25, 27, 32, 49, 64.
bool field_supported(int q);

// Makes GF(q) current; rebuilds only on a change of q. An unsupported q is
// refused (false) before field_q or any table is touched. When q > 4 the
// bit-sliced modes word_packing and pair_invariant_option are cleared.
bool set_field(int q);

// Builders. field_setup fills qpow from qpow[0] and then the tables; callers
// set field_q and qpow[0] themselves.
void field_setup(int q);
void field_tables_prime(int q);      // q > 2: prime field, or hands over to the extension builder
void field_tables_extension(int q);  // GF(p^m) from its primitive polynomial; prints the listing
void field_tables_small(int q);      // GF(2), GF(3), GF(5), GF(7) by modular arithmetic

// Polynomials over GF(p) through the base tables: coefficients c0..c7, the
// characteristic, and the degree (-1 for the zero polynomial). Every routine
// leaves the degree normalised (leading coefficient non-zero).
struct poly {
  int c[8];
  int p;
  int deg;
};

void poly_normalise(poly& a);
void poly_add(poly& dst, const poly& src);                  // dst := dst + src
void poly_reduce(poly& a, const poly& f);                   // a := a mod f
void poly_mulmod(poly& dst, const poly& src, const poly& f);  // dst := dst * src mod f
void poly_print(const poly& a);  // "\n st=%d ", " %d " per coefficient, "  -- %d   \n"
void poly_copy(poly& dst, const poly& src);
void poly_powmod(poly& dst, const poly& src, int count, const poly& f);  // dst := src^count mod f
int poly_value(const poly& a, int base);  // c0 + c1 base + c2 base^2 + ...
int base_inverse(int a);
int base_add_mul(int a, int b, int c);  // a + b c in GF(p)

}  // namespace kodra
