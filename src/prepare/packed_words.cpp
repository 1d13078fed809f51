/*
 * Reads codeword_store without changing it: the marked rows are listed first, and a row number
 * from that list can then go to the class-value and entry readers, which do no range checks of
 * their own.
 */
#include "prepare/packed_words.h"

#include "core/bits.h"
#include "core/shared_state.h"
#include "linalg/word_vectors.h"

namespace kodra {

std::vector<int32_t> selected_packed_rows() {
  std::vector<int32_t> rows;
  const wmat& store = codeword_store;
  if (store.mem == 0 || store.b.null()) return rows;
  for (int32_t r = 1; r <= store.m; ++r)
    if (store.b[r][-1] != 0) rows.push_back(r);
  return rows;
}

int32_t packed_class_value(int32_t r) {
  const uint64_t pair = codeword_store.a[r][-1];
  const uint64_t weight = codeword_store.a[r][0];
  // A pair word of 1200 and weight 8 give 1280 mod 1111 = 169.
  return static_cast<int32_t>((pair + 10 * weight) % 1111);
}

void decode_packed_word(int32_t r, int32_t q, int32_t n, uint8_t* out) {
  const uint64_t* a = codeword_store.a[r];
  const uint64_t* b = codeword_store.b[r];
  for (int32_t j = 1; j <= n; ++j) {
    int entry;
    if (q == 2)
      entry = (a[coord_word(j)] & coord_mask(j)) != 0 ? 1 : 0;
    else if (q == 3)
      entry = wvec_entry_ternary(a, b, j);
    else
      entry = wvec_entry_quaternary(a, b, j);
    out[j] = static_cast<uint8_t>(entry);
  }
}

}  // namespace kodra
