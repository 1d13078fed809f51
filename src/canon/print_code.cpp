// Print codes over the data of the current code: dimension, information
// sets, systematic matrices, minimum distance, spectrum, generating set, and
// the canonical-permutation dump.
#include <algorithm>
#include <string>

#include "canon/canon.h"
#include "canon/print.h"
#include "canon/print_internal.h"
#include "core/field.h"
#include "core/infset.h"
#include "core/report.h"
#include "core/shared_state.h"
#include "core/writers.h"

namespace kodra {

namespace {

// Highest element i of `mata` that exists (indices -1..matacap-1).
int32_t mata_last() {
  int32_t by_storage = static_cast<int32_t>(mata_storage.size()) - 2;
  return std::min(dinvar.matacap - 1, by_storage);
}

}  // namespace

// A code has been set up in this run when the information-set record and
// the code array hold storage with element 1 present; before that (a run of
// 0/1 matrices only) the code-data records hold nothing to print.
bool code_data_ready() {
  return infsettv.mem == 1 && dinvar.matamem == 1 && mata_last() >= 1;
}

void print_dimension(std::FILE* f) {
  if (!code_data_ready()) return;
  std::fprintf(f, " k= ");
  std::fprintf(f, " %d \n", mata(1).k);
}

void print_infoset_matrices(std::FILE* f) {
  if (!code_data_ready()) return;
  std::fprintf(f, " Generetor matrices with different information sets:\n ");
  const int32_t k = mata(1).k;
  const int32_t last = std::min(infsettv.b, mata_last());
  for (int32_t i = 1; i <= last; ++i) {
    qmat& c = mata(i);
    c.number = i;
    c.k = k;
    c.label = "matrix No " + std::to_string(i);
    print_matrix(f, c);
  }
}

void print_min_distance(std::FILE* f) {
  if (!code_data_ready()) return;
  const int32_t top = std::min<int32_t>(infsettv.n, static_cast<int32_t>(infsettv.Aspec.size()) - 1);
  for (int32_t i = 1; i <= top; ++i) {
    if (infsettv.Aspec[static_cast<std::size_t>(i)] > 0) {
      infsettv.minwt = i;
      break;
    }
  }
  std::fprintf(f, " d= ");
  std::fprintf(f, " %d  \n", infsettv.minwt);
}

void print_generating_set(std::FILE* f) {
  if (!code_data_ready()) return;
  std::fprintf(f, "\n ==  Generating set of codewords:   \n");
  const qmat& code = mata(1);
  if (code.q > 4) {
    if (dmatq.mem != 0 && !dmatq.a.null()) print_matrix(f, dmatq);
  } else if (codeword_store.mem != 0) {
    write_wmat(f, codeword_store, codeword_store.m, code.n, code.q, 1);
  }
}

void print_infosets_opt() {
  if (results_file != nullptr && code_data_ready() && infsettv.b > 1) write_infsets(results_file);
}

void print_infoset_matrices_opt() {
  if (results_file != nullptr && code_data_ready() && infsettv.b > 1) print_infoset_matrices(results_file);
}

void print_spectrum_opt() {
  if (results_file != nullptr && code_data_ready()) write_weight_spectrum(results_file);
}

// Coordinates of the code in the canonical column order, then the saved
// codewords (rows 1..dmatq.m of `mat` are the words) in canonical row order,
// as stored and scaled to a leading 1, the generator matrix with its columns
// in canonical coordinate order ("CAN"), and the words as stored. A
// coordinate owns one column of `mat` for q = 2 and a block of 2(q-1)
// columns otherwise. Row 0 of `mat` marks the coordinates already listed.
void print_canonical_permutation_debug(std::FILE* f) {
  if (!code_data_ready() || mat.a.null() || dmatq.mem == 0 || dmatq.a.null()) return;
  const qmat& code = mata(1);
  const int32_t q = code.q;
  const int32_t block = q == 2 ? 1 : 2 * (q - 1);
  const int32_t n = code.n;
  if (n > mat.ncap) return;  // no room for the marks in row 0

  std::fprintf(f, "\n ==  Canonical permutation:   \n");
  uint8_t* seen = mat.a[0];
  for (int32_t j = 1; j <= n; ++j) seen[j] = 0;
  std::vector<int32_t> coords;  // coordinates in canonical order
  int32_t t = 0;
  for (int32_t p = 1; p <= canon_cols.nelem; ++p) {
    int32_t coordinate = (canon_cols.elements[static_cast<std::size_t>(p)] - 1) / block + 1;
    if (coordinate < 1 || coordinate > n || seen[coordinate] != 0) continue;
    seen[coordinate] = 1;
    coords.push_back(coordinate);
    std::fprintf(f, " %d", coordinate);
    ++t;
  }
  std::fprintf(f, "\n");
  if (t != code.n) KODRA_FAIL("canon", "t != mata[1].n");

  std::vector<int32_t> words;  // saved words in canonical row order
  for (int32_t p = 1; p <= canon_rows.nelem; ++p) {
    int32_t r = canon_rows.elements[static_cast<std::size_t>(p)];
    if (r >= 1 && r <= dmatq.m) words.push_back(r);
  }
  t = static_cast<int32_t>(words.size());
  if (t != dmatq.m) KODRA_FAIL("canon", "t != dmatq.m");

  const int32_t wn = std::min(dmatq.n, n);
  const char* form = q > 9 ? "%d," : "%d";
  std::fprintf(f, "\n  DMATQ bes can   \n");
  for (int32_t r : words) {
    for (int32_t c : coords)
      if (c <= wn) std::fprintf(f, form, dmatq.a[r][c]);
    std::fprintf(f, "\n");
  }
  std::fprintf(f, "\n  DMATQ can   \n");
  for (int32_t r : words) {
    int lead = 0;
    for (int32_t c : coords)
      if (c <= wn && dmatq.a[r][c] != 0) {
        lead = dmatq.a[r][c];
        break;
      }
    const int scale = lead == 0 ? 1 : gf_inv[lead];
    for (int32_t c : coords)
      if (c <= wn) std::fprintf(f, form, gf_mul[scale][dmatq.a[r][c]]);
    std::fprintf(f, "\n");
  }
  qmat canonical;
  qmat_init(canonical, code.m, n, q);
  for (int32_t i = 1; i <= code.m; ++i)
    for (int32_t j = 1; j <= n; ++j) canonical.a[i][j] = code.a[i][coords[static_cast<std::size_t>(j - 1)]];
  canonical.number = code.number;
  canonical.label = "CAN";
  print_matrix(f, canonical);
  std::fprintf(f, "\n  DMATQ   \n");
  for (int32_t r = 1; r <= dmatq.m; ++r) {
    for (int32_t c = 1; c <= dmatq.n; ++c) std::fprintf(f, form, dmatq.a[r][c]);
    std::fprintf(f, "\n");
  }
}

}  // namespace kodra
