#include "core/bits.h"

#include <cstdio>

#include "core/checked_write.h"
#include "core/shared_state.h"

namespace kodra {

imat bitpos;

void bitpos_init() {
  for (int p = 1; p <= bitpos.n; ++p) {
    bitpos.a[0][p] = coord_word(p);
    bitpos.a[1][p] = 1 + (p - 1) % 64;
  }
}

uint64_t* set_bit_in_words(int p, uint64_t* row) {
  row[coord_word(p)] |= coord_mask(p);
  return row;
}

uint64_t* wrow_set_bit_if_one(int entry, int p, uint64_t* row) {
  if (entry == 1) set_bit_in_words(p, row);
  return row;
}

int wrow_test_bit(int p, const uint64_t* row) {
  return (row[coord_word(p)] & coord_mask(p)) != 0 ? 1 : 0;
}

void wmat_pack_row_binary(wmat& w, const qmat& c, int i) {
  uint64_t* dst = w.a[i];
  const uint8_t* src = c.a[i];
  if (w.n < 1) return;
  int word = 1;
  dst[word] = 0;
  for (int p = 1; p <= c.n; ++p) {
    if (src[p] == 1) dst[word] |= coord_mask(p);
    if (p % 64 == 0) {
      // The 64th bit of this word is done: enter the next one, if the row has it.
      if (word >= w.n) break;
      ++word;
      dst[word] = 0;
    }
  }
}

void wmat_pack_row_binary_b(wmat& w, const qmat& c, int i) {
  uint64_t* dst = w.a[i];
  const uint8_t* src = c.a[i];
  for (int j = 1; j <= w.n; ++j) dst[j] = 0;
  const int last = c.n < 64 * w.n ? c.n : 64 * w.n;
  for (int p = 1; p <= last; ++p)
    if (src[p] == 1) set_bit_in_words(p, dst);
}

void wmat_load_binary(wmat& w, const qmat& c) {
  imat_init(bitpos, 1, c.n + 64, 2);
  if (bitpos.marker == 3) bitpos_init();
  wmat_init(codeword_store, c.m, (c.n - 1) / 64 + 1, c.q);
  for (int i = 1; i <= c.m; ++i) wmat_pack_row_binary(w, c, i);
}

namespace {

// Packs row i of c into both planes of row i of w, as far as the words hold:
// `planes(e)` gives the bits of entry e, 1 for plane a and 2 for plane b.
template <class Planes>
void pack_row_two_planes(wmat& w, const qmat& c, int i, Planes planes) {
  uint64_t* pa = w.a[i];
  uint64_t* pb = w.b[i];
  for (int j = 1; j <= w.n; ++j) {
    pa[j] = 0;
    pb[j] = 0;
  }
  const uint8_t* src = c.a[i];
  const int last = c.n < 64 * w.n ? c.n : 64 * w.n;
  for (int p = 1; p <= last; ++p) {
    const int bits = planes(src[p]);
    if (bits & 1) set_bit_in_words(p, pa);
    if (bits & 2) set_bit_in_words(p, pb);
  }
}

}  // namespace

void wmat_pack_row_ternary(wmat& w, const qmat& c, int i) {
  // 0 sets both planes, 1 plane a, 2 plane b; a value outside GF(3) no bit.
  pack_row_two_planes(w, c, i, [](int e) { return e == 0 ? 3 : (e <= 2 ? e : 0); });
}

void wmat_pack_ternary(wmat& w, const qmat& c) {
  for (int i = 1; i <= c.m; ++i) wmat_pack_row_ternary(w, c, i);
}

void wmat_pack_row_quaternary(wmat& w, const qmat& c, int i) {
  // Bit 0 of the entry in plane a, bit 1 in plane b; a value outside GF(4) no bit.
  pack_row_two_planes(w, c, i, [](int e) { return e <= 3 ? e : 0; });
}

void wmat_pack_quaternary(wmat& w, const qmat& c) {
  for (int i = 1; i <= c.m; ++i) wmat_pack_row_quaternary(w, c, i);
}

// ---- debug dumps ----

namespace {

void write_word_bits(std::FILE* f, uint64_t word) {
  for (int t = 0; t < 64; ++t) std::fputs(((word >> t) & 1u) != 0 ? "1" : "0", f);
}

}  // namespace

void dump_word_bits_res(const uint64_t& word) {
  std::FILE* f = open_checked_output("RES", "a");
  std::fputs("\n", f);
  write_word_bits(f, word);
  checked_close(f, "RES");
}

void dump_row_bits_res(const uint64_t* row, int count) {
  std::FILE* f = open_checked_output("RES", "a");
  std::fputs("\n", f);
  for (int j = 1; j <= count; ++j) write_word_bits(f, row[j]);
  checked_close(f, "RES");
}

void wmat_dump_binary_res_b(const wmat& w, int count) {
  std::FILE* f = open_checked_output("RES", "a");
  std::fputs("\n", f);
  const int last = count < 64 * w.ncap ? count : 64 * w.ncap;
  for (int i = 0; i <= w.m; ++i) {
    std::fputs("\n", f);
    for (int p = 1; p <= last; ++p) std::fprintf(f, "%d", wrow_test_bit(p, w.a[i]));
  }
  std::fputs("\n", f);
  checked_close(f, "RES");
}

}  // namespace kodra
