/*
 * Puts the global tables, mode flags and shared records into their start state, and supplies the
 * counting, power and text helpers built on them. init_globals does its full setup while
 * globals_ready is not 1; later calls only clear geometry_check. The bit masks and EA64 hold their
 * values from static initialisation, so the setup rewrites them unchanged. Counting comes in two
 * styles: binomial ends the run past its limit, while the saturating functions stick at UINT64_MAX
 * so that size estimates can still be compared and printed.
 */
#include "core/init.h"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <system_error>

#include "core/bits.h"
#include "core/field.h"
#include "core/infset.h"
#include "core/report.h"
#include "core/shared_state.h"

namespace kodra {

int globals_ready = 0;

// The bit tables are constants; they are set statically as well, so that a
// reader running before init_globals sees the same values.
uint64_t EA64[64] = {
    0x1ull, 0x3ull, 0x7ull, 0xfull,
    0x1full, 0x3full, 0x7full, 0xffull,
    0x1ffull, 0x3ffull, 0x7ffull, 0xfffull,
    0x1fffull, 0x3fffull, 0x7fffull, 0xffffull,
    0x1ffffull, 0x3ffffull, 0x7ffffull, 0xfffffull,
    0x1fffffull, 0x3fffffull, 0x7fffffull, 0xffffffull,
    0x1ffffffull, 0x3ffffffull, 0x7ffffffull, 0xfffffffull,
    0x1fffffffull, 0x3fffffffull, 0x7fffffffull, 0xffffffffull,
    0x1ffffffffull, 0x3ffffffffull, 0x7ffffffffull, 0xfffffffffull,
    0x1fffffffffull, 0x3fffffffffull, 0x7fffffffffull, 0xffffffffffull,
    0x1ffffffffffull, 0x3ffffffffffull, 0x7ffffffffffull, 0xfffffffffffull,
    0x1fffffffffffull, 0x3fffffffffffull, 0x7fffffffffffull, 0xffffffffffffull,
    0x1ffffffffffffull, 0x3ffffffffffffull, 0x7ffffffffffffull, 0xfffffffffffffull,
    0x1fffffffffffffull, 0x3fffffffffffffull, 0x7fffffffffffffull, 0xffffffffffffffull,
    0x1ffffffffffffffull, 0x3ffffffffffffffull, 0x7ffffffffffffffull, 0xfffffffffffffffull,
    0x1fffffffffffffffull, 0x3fffffffffffffffull, 0x7fffffffffffffffull, 0xffffffffffffffffull};
uint64_t ones_word = ~0ull;

namespace {

// One zero word, then the 64 single-bit masks.
uint64_t bitmask_words[65] = {
    0ull, 0x1ull, 0x2ull, 0x4ull, 0x8ull,
    0x10ull, 0x20ull, 0x40ull, 0x80ull,
    0x100ull, 0x200ull, 0x400ull, 0x800ull,
    0x1000ull, 0x2000ull, 0x4000ull, 0x8000ull,
    0x10000ull, 0x20000ull, 0x40000ull, 0x80000ull,
    0x100000ull, 0x200000ull, 0x400000ull, 0x800000ull,
    0x1000000ull, 0x2000000ull, 0x4000000ull, 0x8000000ull,
    0x10000000ull, 0x20000000ull, 0x40000000ull, 0x80000000ull,
    0x100000000ull, 0x200000000ull, 0x400000000ull, 0x800000000ull,
    0x1000000000ull, 0x2000000000ull, 0x4000000000ull, 0x8000000000ull,
    0x10000000000ull, 0x20000000000ull, 0x40000000000ull, 0x80000000000ull,
    0x100000000000ull, 0x200000000000ull, 0x400000000000ull, 0x800000000000ull,
    0x1000000000000ull, 0x2000000000000ull, 0x4000000000000ull, 0x8000000000000ull,
    0x10000000000000ull, 0x20000000000000ull, 0x40000000000000ull, 0x80000000000000ull,
    0x100000000000000ull, 0x200000000000000ull, 0x400000000000000ull, 0x800000000000000ull,
    0x1000000000000000ull, 0x2000000000000000ull, 0x4000000000000000ull, 0x8000000000000000ull};

}  // namespace

// Points one word into the array, so index -1 is valid and reads the zero word, and bitmask[63] is
// the last element. Code stepping t down past 0 gets an empty mask.
const uint64_t* const bitmask = bitmask_words + 1;

imat frame_table;

// geometry_check is cleared before the early return, so it is reset even when everything else is
// already set up.
void init_globals() {
  geometry_check = 0;
  if (globals_ready == 1) return;

  keep_labels = 0;
  point_labels = 0;
  tr_flag = 0;
  marker_cols = 0;
  real_aut_mode = 1;
  NUMEQU = 0;
  class_mode = 0;
  partial_candidate = 0;
  word_packing = 0;
  pair_invariant_option = 0;
  print_flags[0] = 1;
  infsettv.geometry_count = 0;

  // Zero marks a size without an entry, prime powers such as 9 included. Each root generates all
  // nonzero residues of its prime: for 7 the root 3 gives 3, 2, 6, 4, 5, 1.
  for (int& root : primroot) root = 0;
  const int primes[18] = {2, 3, 5, 7, 11, 13, 17, 19, 23, 29, 31, 37, 41, 43, 47, 53, 59, 61};
  const int roots[18] = {1, 2, 2, 3, 2, 2, 3, 2, 5, 2, 3, 2, 6, 3, 5, 2, 2, 2};
  for (int i = 0; i < 18; ++i) primroot[primes[i]] = roots[i];

  // charq is indexed by field size and gives the characteristic. The fill with 1 must come first,
  // since the lines below overwrite only the supported sizes; 27 gives 3, and 6 stays at 1.
  for (char& c : charq) c = 1;
  for (int p : primes) charq[p] = static_cast<char>(p);
  charq[4] = charq[8] = charq[16] = charq[32] = charq[64] = 2;
  charq[9] = charq[27] = 3;
  charq[25] = 5;
  charq[49] = 7;

  // The foundation's records start empty; nothing has been allocated yet.
  dmatq.mem = 0;
  // Only the ownership marker changes here; dimensions and row pointers are left as they are.
  codeword_store.mem = 0;
  input_code.mem = 0;
  mat.mem = 0;
  stored_labels.mem = 0;
  col_colours.mem = 0;
  bitpos.mem = 0;
  infsettv.mem = 0;
  dinvar.matamem = 0;
  dinvar.matawmem = 0;

  ones_word = ~0ull;
  bitmask_words[0] = 0;
  for (int k = 0; k < 64; ++k) {
    // For k = 3 this is (2 << 3) - 1 = 15, the four low bits.
    EA64[k] = (k == 63) ? ~0ull : (2ull << k) - 1;
    bitmask_words[k + 1] = 1ull << k;
  }

  invt_allocate();
  // Set last, so the flag reads 1 only after every table and the invariant record have been set
  // up.
  globals_ready = 1;
}

// Multiplies the factors n - a + 1 to n and divides by 2 to a as early as possible to keep the
// product small. A divisor that does not fit yet waits for the next factor; since j consecutive
// integers are divisible by j!, the division is never more than one step behind, and the final
// divide_step completes it. For C(6, 3): 4 / 2 = 2, times 5 = 10, 3 does not divide, times 6 = 60,
// 60 / 3 = 20.
uint64_t binomial(int n, int a) {
  if (a > n / 2) a = n - a;
  if (a <= 0) return 1;
  const uint64_t limit = EA64[56];
  uint64_t r = static_cast<uint64_t>(n - a + 1);
  uint64_t d = 2;
  const uint64_t top = static_cast<uint64_t>(a);
  auto divide_step = [&] {
    if (d <= top && r % d == 0) {
      r /= d;
      ++d;
    }
  };
  for (int f = n - a + 2; f <= n; ++f) {
    divide_step();
    // Tested before the product is formed, so a wrapped product cannot pass.
    if (r > limit / static_cast<uint64_t>(f)) KODRA_FAIL("cons_str", "a > EA64[56]");
    r *= static_cast<uint64_t>(f);
  }
  divide_step();
  return r;
}

// Adding 2^20 - 1 before the shift rounds up: 1 byte gives 1, and 2^20 + 1 bytes give 2. The
// saturating sum keeps a huge count from wrapping to a small one.
uint64_t mib_rounded_up(uint64_t bytes) { return add_saturating(bytes, (uint64_t{1} << 20) - 1) >> 20; }

const char* at_least(uint64_t v) { return v == UINT64_MAX ? "at least " : ""; }

uint64_t add_saturating(uint64_t a, uint64_t b) {
  uint64_t r = 0;
  return __builtin_add_overflow(a, b, &r) ? UINT64_MAX : r;
}

uint64_t mul_saturating(uint64_t a, uint64_t b) {
  uint64_t r = 0;
  return __builtin_mul_overflow(a, b, &r) ? UINT64_MAX : r;
}

uint64_t binomial_saturating(int n, int a) {
  if (a < 0 || a > n) return 0;
  a = std::min(a, n - a);
  // C(n - a + i, i) for i = 1..a: each step is exact, and the values grow
  // with i, so once one passes 64 bits the result does too.
  unsigned __int128 r = 1;
  for (int i = 1; i <= a; ++i) {
    // Multiply before dividing, or the quotient would be truncated: C(5, 2) runs 1 * 4 / 1 = 4,
    // then 4 * 5 / 2 = 10. r is at most 64 bits here, so the product fits in 128.
    r = r * static_cast<unsigned>(n - a + i) / static_cast<unsigned>(i);
    if (r > UINT64_MAX) return UINT64_MAX;
  }
  return static_cast<uint64_t>(r);
}

char* int_to_str(int value, char* buffer) {
  // Eleven characters hold the longest int, -2147483648. to_chars writes no terminator, so the
  // twelfth is kept for the NUL.
  auto result = std::to_chars(buffer, buffer + 11, value);
  *result.ptr = '\0';
  return buffer;
}

std::string int_to_str(int value) {
  char buffer[12];
  return std::string(int_to_str(value, buffer));
}

int no_column_like_first(int count) {
  // A table that owns no rows has nothing to compare, so the answer is 1, as it is for count <= 0.
  if (frame_table.mem != 1) return 1;
  if (count > frame_table.m) count = frame_table.m;
  if (count > frame_table.n) count = frame_table.n;
  for (int i = 1; i <= count; ++i) {
    bool equal = true;
    for (int r = 1; r <= count && equal; ++r) equal = frame_table.a[r][i] == frame_table.a[r][0];
    if (equal) return 0;
  }
  return 1;
}

int64_t ipow64(int64_t a, int count) {
  uint64_t r = 1;  // wraps like the machine product instead of overflowing
  for (int i = 0; i < count; ++i) r *= static_cast<uint64_t>(a);
  return static_cast<int64_t>(r);
}

double dpow(double a, int count) {
  double r = 1.0;
  if (count >= 0) {
    for (int i = 0; i < count; ++i) r *= a;
  } else {
    // A negative count divides instead: dpow(2, -3) is 0.125.
    for (int i = 0; i < -count; ++i) r /= a;
  }
  return r;
}

void int_power(int a, int count, int* out) {
  uint32_t r = 1;
  for (int i = 0; i < count; ++i) r *= static_cast<uint32_t>(a);
  *out = static_cast<int>(r);
}

// Equals 1 + a + ... + a^(count-1), for example (27 - 1) / 2 = 13 for a = 3, count = 3. The power
// is taken modulo 2^64, so the quotient is exact only while a^count fits.
uint64_t proj_points(int a, int count) {
  if (a < 2) return 0;
  uint64_t power = 1;
  for (int i = 0; i < count; ++i) power *= static_cast<uint64_t>(a);
  return (power - 1) / static_cast<uint64_t>(a - 1);
}

uint64_t proj_points_wrapper(int a, int count) { return proj_points(a, count); }

int popcount64(const uint64_t* word) {
  uint64_t x = *word;
  // Sums bits in parallel, first per pair, then per nibble, then per byte. The final
  // multiplication gathers all byte sums in the top byte, which has room for the maximum of 64.
  x = x - ((x >> 1) & 0x5555555555555555ull);
  x = (x & 0x3333333333333333ull) + ((x >> 2) & 0x3333333333333333ull);
  x = (x + (x >> 4)) & 0x0f0f0f0f0f0f0f0full;
  return static_cast<int>((x * 0x0101010101010101ull) >> 56);
}

bool make_dir(const std::string& path) {
  std::error_code ec;
  // The result is not taken from this call, because it also returns false when the folder already
  // exists. It creates one level only, so the parent must exist; errors go to ec instead of being
  // thrown.
  std::filesystem::create_directory(path, ec);
  return std::filesystem::is_directory(path, ec);
}

int return_one() { return 1; }

}  // namespace kodra
