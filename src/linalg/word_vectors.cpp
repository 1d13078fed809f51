#include "linalg/word_vectors.h"

#include "core/bits.h"

namespace kodra {
namespace {

// p := e * r for the scalars both encodings treat alike: 0 clears both planes
// and 1 copies them. True when e was one of them.
bool scale_by_zero_or_one(uint64_t* pa, uint64_t* pb, const uint64_t* ra, const uint64_t* rb,
                          int e, int w) {
  if (e != 0 && e != 1) return false;
  for (int j = 1; j <= w; ++j) {
    pa[j] = e == 0 ? 0 : ra[j];
    pb[j] = e == 0 ? 0 : rb[j];
  }
  return true;
}

}  // namespace

int wvec_entry_ternary(const uint64_t* a, const uint64_t* b, int c) {
  const int w = coord_word(c);
  const uint64_t mask = coord_mask(c);
  if ((b[w] & mask) == 0) return 1;
  return (a[w] & mask) != 0 ? 0 : 2;
}

int wvec_entry_quaternary(const uint64_t* a, const uint64_t* b, int c) {
  const int w = coord_word(c);
  const uint64_t mask = coord_mask(c);
  return ((a[w] & mask) != 0 ? 1 : 0) + ((b[w] & mask) != 0 ? 2 : 0);
}

void wvec_scale_ternary(uint64_t* pa, uint64_t* pb, const uint64_t* ra, const uint64_t* rb, int e,
                        int w) {
  if (scale_by_zero_or_one(pa, pb, ra, rb, e, w)) return;
  if (e != 2) return;  // no such element
  for (int j = 1; j <= w; ++j) {  // negation: the planes exchanged
    const uint64_t a = ra[j];
    pa[j] = rb[j];
    pb[j] = a;
  }
}

void wvec_scale_quaternary(uint64_t* pa, uint64_t* pb, const uint64_t* ra, const uint64_t* rb,
                           int e, int w) {
  if (scale_by_zero_or_one(pa, pb, ra, rb, e, w)) return;
  switch (e) {
    case 2:  // x (a + b x) = b + (a + b) x
      for (int j = 1; j <= w; ++j) {
        const uint64_t a = ra[j], b = rb[j];
        pa[j] = b;
        pb[j] = a ^ b;
      }
      return;
    case 3:  // (x + 1)(a + b x) = (a + b) + a x
      for (int j = 1; j <= w; ++j) {
        const uint64_t a = ra[j], b = rb[j];
        pa[j] = a ^ b;
        pb[j] = a;
      }
      return;
    default:
      return;
  }
}

void wvec_add_ternary(uint64_t* xa, uint64_t* xb, const uint64_t* ya, const uint64_t* yb, int w) {
  for (int j = 1; j <= w; ++j) {
    const uint64_t a = xa[j], b = xb[j], c = ya[j], d = yb[j];
    const uint64_t h = (a ^ c) | (b ^ d);
    xb[j] = (a & c) ^ h;
    xa[j] = h ^ (b & d);
  }
}

void wvec_add_quaternary(uint64_t* xa, uint64_t* xb, const uint64_t* ya, const uint64_t* yb,
                         int w) {
  for (int j = 1; j <= w; ++j) {
    xa[j] ^= ya[j];
    xb[j] ^= yb[j];
  }
}

}  // namespace kodra
