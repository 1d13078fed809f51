// The information-set record of the current code and the two code arrays.
//
// `infsettv` describes one code: its disjoint information sets, the state of
// the codeword enumeration and the weight counts. `mata` holds, per
// information set i >= 1, a generator matrix systematic on that set (elements
// -1 and 0 are work matrices); `mataw` is its bit-sliced twin for q <= 4.
// Both arrays are indexed from -1: element i lives at storage index i + 1.
// Storage grows to the largest code seen and is reused; nothing is cleared.
#pragma once

#include <cstdint>
#include <vector>

#include "core/records.h"

namespace kodra {

struct infset {
  uint8_t countmode = 0;   // 1: count (and save) codewords up to the target weight
  uint8_t found = 0;       // a minimum-mode step met a word of weight <= stopw
  uint8_t savewords = 0;   // counted codewords are appended to the codeword stores
  uint8_t exact = 0;       // count only weight == wtarget
  int32_t b = 0;           // number of information sets found
  int32_t stamp = 0;       // columns taken by the sets so far
  int32_t step = 0;        // step of the stepwise distance driver (0: off)
  int32_t n = 0;           // code length the record is shaped for
  int32_t kdim = 0;        // code dimension the record is shaped for
  int32_t nfull = 0;       // sets of full rank (they come first)
  int32_t minwt = 0;       // least weight met by a minimum-mode step
  int32_t geometry_k = 0;  // rank of the code of the last geometry run
  int32_t geometry_q = 0;  // its field size
  int32_t stopw = 0;       // stop threshold of a minimum-mode step
  int32_t mem = 0;         // 0 nothing allocated, 1 every array allocated
  int32_t geometry_count = 0;  // points of the last geometry structure
  int32_t wtarget = 0;     // target weight
  int32_t sets = 0;        // sets the arrays are shaped for
  int32_t ncap = 0, kcap = 0, setscap = 0;  // sizes of the allocation
  int64_t nwords = 0;      // codewords counted or saved
  int64_t nused = 0;       // saved codewords already in the generating set

  row_array<int32_t> a;        // rows 0..setscap of kcap + 1 ints: a[i][1..k[i]]
  std::vector<int32_t> k;      // 0..setscap: size of set i
  std::vector<int32_t> lcv;    // 0..setscap: enumeration depth of set i
  std::vector<int32_t> vecrank;  // 0..ncap: 0 while free, else stamp + pivot ordinal
  std::vector<int32_t> prop;   // 0..ncap: column multiplicities
  std::vector<uint64_t> Aspec;  // 0..ncap: counts per weight (one per scalar class)
  std::vector<uint64_t> Bspec;  // 0..ncap

  infset() = default;
  infset(const infset&) = delete;
  infset& operator=(const infset&) = delete;
  infset(infset&&) = default;
  infset& operator=(infset&&) = default;
};

extern infset infsettv;

struct dinvar_record {
  int32_t matamem = 0, matacount = 0, matacap = 0;
  int32_t matawmem = 0, matawcount = 0, matawcap = 0;
};
extern dinvar_record dinvar;

// Backing storage of the two arrays: element i at index i + 1.
extern std::vector<qmat> mata_storage;
extern std::vector<wmat> mataw_storage;

inline qmat& mata(int i) { return mata_storage[static_cast<std::size_t>(i + 1)]; }
inline wmat& mataw(int i) { return mataw_storage[static_cast<std::size_t>(i + 1)]; }
inline qmat& mata_at(int i) { return mata(i); }
inline wmat& mataw_at(int i) { return mataw(i); }

// Information-set record. infset_init ends the run with the assertion report
// when k < 1 (the set count n / k + 4 needs k >= 1).
infset& infset_alloc(infset& c, int32_t k, int32_t n, int32_t sets);
infset& infset_free(infset& c);
infset& infset_init(infset& c, int32_t k, int32_t n, int32_t mode);

// mata: count + 1 full qmat of m x n over q, indices -1..count-1.
void mata_alloc(int32_t m, int32_t n, int32_t q, int32_t count);
void mata_free();
void mata_init(int32_t m, int32_t n, int32_t q, int32_t count);
// mataw: the same with w words per row.
void mataw_alloc(int32_t m, int32_t w, int32_t q, int32_t count);
void mataw_free();
void mataw_init(int32_t m, int32_t w, int32_t q, int32_t count);

// Growers of the codeword stores driven by the saved-word count.
inline qmat& qmat_grow(qmat& c) { return qmat_grow(c, infsettv.nwords); }
inline qmat& qmat_grow_full(qmat& c) { return qmat_grow_full(c, infsettv.nwords); }
inline wmat& wmat_grow(wmat& c) { return wmat_grow(c, infsettv.nwords); }

}  // namespace kodra
