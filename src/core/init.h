// One-time global initialisation and the small numeric helpers.
#pragma once

#include <cstdint>
#include <string>

#include "core/records.h"

namespace kodra {

// Clears geometry_check on every call; the first call (or the first after
// globals_ready was reset) also sets the start values of the mode flags and
// counters, the classification tables, the bit tables, marks the foundation's
// records empty and allocates the invariant record.
void init_globals();

extern int globals_ready;                // 1 once init_globals has run
extern uint64_t EA64[64];                // EA64[k] = 2^(k+1) - 1
extern uint64_t ones_word;               // every bit set
extern const uint64_t* const bitmask;    // bitmask[-1] = 0, bitmask[t] = 2^t (t = 0..63)

// Frame of the linear-map check: column c = 1..k the image of unit vector c,
// column 0 scratch (rows 1..k). Shaped by the check for its k (rows and
// columns 0..k); empty until then.
extern imat frame_table;

// C(n, a); 1 when a <= 0 or a > n. A running product past 2^57 - 1 ends the
// run with the assertion report.
uint64_t binomial(int n, int a);

// Sizes taken in 64 bits that stop at the largest u64 instead of wrapping,
// for the estimates that decide whether a request fits its bounds: a + b,
// a * b, and C(n, a) (0 when a < 0 or a > n).
uint64_t add_saturating(uint64_t a, uint64_t b);
uint64_t mul_saturating(uint64_t a, uint64_t b);
uint64_t binomial_saturating(int n, int a);
// For the messages of the bounds: a byte count in MiB, rounded up, and
// "at least " before a count that saturated (UINT64_MAX), else "".
uint64_t mib_rounded_up(uint64_t bytes);
const char* at_least(uint64_t v);

// Decimal text of value (buffer needs 12 characters); returns buffer.
char* int_to_str(int value, char* buffer);
std::string int_to_str(int value);

// 0 when some column i in 1..count of frame_table equals column 0 in every
// row 1..count, else 1; count is cut to the rows and columns the table has.
int no_column_like_first(int count);

int64_t ipow64(int64_t a, int count);            // a^count, 1 for count <= 0
double dpow(double a, int count);                // a^count
void int_power(int a, int count, int* out);      // *out = a^count, 1 for count <= 0
uint64_t proj_points(int a, int count);          // (a^count - 1) / (a - 1), a >= 2
uint64_t proj_points_wrapper(int a, int count);
int popcount64(const uint64_t* word);
bool make_dir(const std::string& path);          // true when the folder exists afterwards
int return_one();

}  // namespace kodra
