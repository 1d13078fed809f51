#include "generation/isodual.h"

#include <cctype>

#include "canon/canon.h"
#include "core/checked_write.h"
#include "core/field.h"
#include "core/file_checks.h"
#include "core/shared_state.h"
#include "core/writers.h"
#include "equivalence/store.h"
#include "generation/augment.h"
#include "generation/settings.h"
#include "linalg/rank.h"

namespace kodra {
namespace {

// Reads up to and including the next carriage return or line feed.
void skip_to_line_end(std::FILE* f) {
  int ch = std::fgetc(f);
  while (ch != EOF && ch != '\n' && ch != '\r') ch = std::fgetc(f);
}

// Skips carriage returns and line feeds; the next character stays unread.
void skip_line_ends(std::FILE* f) {
  int ch = std::fgetc(f);
  while (ch == '\n' || ch == '\r') ch = std::fgetc(f);
  // Only one character is pushed back, the amount stdio guarantees. At the end of the file there
  // is nothing to push back.
  if (ch != EOF) std::ungetc(ch, f);
}

// gen_matrix := rows 1..k, columns 1..n of `code` over GF(2).
void load_gen_matrix(const gen_table& code) {
  // The copy narrows entries to uint8_t, which is exact here because the reader lets only digits
  // 0..9 through. The matrix must be sized before it is filled.
  qmat_init(gen_matrix, code.k, code.n, 2);
  for (int r = 1; r <= code.k; ++r)
    for (int c = 1; c <= code.n; ++c) gen_matrix.a[r][c] = static_cast<uint8_t>(code[r][c]);
  gen_matrix.k = code.k;
  gen_matrix.extra = gen_code.d;
}

// gen_matrix := the rows of gen_dual.
void load_dual_into_gen_matrix() {
  qmat_init(gen_matrix, gen_dual.m, gen_dual.n, 2);
  for (int r = 1; r <= gen_dual.m; ++r)
    for (int c = 1; c <= gen_dual.n; ++c) gen_matrix.a[r][c] = gen_dual.a[r][c];
  gen_matrix.k = gen_dual.m;
  gen_matrix.extra = gen_dual.extra;
}

// The canonical form of gen_matrix's code looked up in the store: 1 new, 0
// seen, -1 when its incidence matrix is not built (the word source said
// why).
int store_form_of_gen_matrix() {
  if (!prepare_generated_words(100 * 2)) return -1;
  mat_canonize(invt_on);
  return store_canonical_form(gen_store_file, 3);
}

// Why a block cannot be checked, or nullptr when it can.
const char* unchecked_reason(code_digits status, const gen_table& code) {
  // The order of these tests matters. After a bad status gen_matrix still belongs to an earlier
  // block, so the rank test may come only after both status tests have passed.
  if (status == code_digits::bad_size) return "its sizes are out of range (k 1..119, n 1..319)";
  if (status == code_digits::bad_entry) return "a row holds a character that is not a digit";
  if (code.q != 2) return "only binary codes are checked";
  for (int r = 1; r <= code.k; ++r)
    for (int c = 1; c <= code.n; ++c)
      if (code[r][c] > 1) return "an entry is not 0 or 1";
  // The dual of k independent rows has n - k rows, so k = 3 passes with n = 6 and fails with n =
  // 7.
  if (code.n != 2 * code.k) return "n is not 2k, so the code cannot equal its dual in size";
  qmat reduced;
  // With dependent rows the dual would be larger than the code: n = 8 and k = 4 with rank 3 gives
  // a dual of dimension 5.
  if (qmat_rank(reduced, gen_matrix) != code.k) return "its rows are dependent";
  return nullptr;
}

}  // namespace

int32_t read_code_digits(std::FILE* file, gen_table& code, code_digits& status) {
  int k = 0, n = 0, q = 0;
  status = code_digits::bad_size;
  const int got = std::fscanf(file, "%d %d %d", &k, &n, &q);
  // On this exit `code` is untouched and still holds the previous block. A header that was parsed
  // but is out of range returns its k as read.
  if (got != 3 || k < 1 || k >= GEN_ROWS || n < 1 || n >= GEN_COLS) return got == 3 ? k : 0;
  code.k = k;
  code.n = n;
  code.q = q;
  skip_to_line_end(file);
  status = code_digits::bad_entry;
  for (int r = 1; r <= k; ++r) {
    // After a CRLF the row's tail skip stops at the carriage return, so the line feed is still
    // waiting and is taken here, as are blank lines.
    skip_line_ends(file);
    code[r][0] = 0;
    for (int c = 1; c <= n; ++c) {
      const int ch = std::fgetc(file);
      if (ch == EOF || !std::isdigit(ch)) return k;
      code[r][c] = ch - '0';
      // Column 0 ends up as the row's weight: the digits 01101 leave 3 there.
      if (ch != '0') ++code[r][0];
    }
    // The tail of the last row stays unread; the caller's search for the next '?' runs over it.
    if (r < k) skip_to_line_end(file);
  }
  status = code_digits::ok;
  return k;
}

void append_generated_code(const std::string& path, const gen_table& code) {
  std::FILE* f = open_checked_output(path, "a");
  std::fprintf(f, "?%d %d %d %d %d\n", code.k, code.n, code.q, 0, 0);
  for (int r = 1; r <= code.k; ++r) {
    for (int c = 1; c <= code.n; ++c) {
      const int e = code[r][c];
      if (e >= 0 && e <= 9)
        std::fprintf(f, "%d", e);
      else if (e >= 10 && e <= 15)
        std::fputc('A' + (e - 10), f);
    }
    std::fprintf(f, "\n");
  }
  checked_close(f, path);
}

void check_isoduality(int kind) {
  // Binary words on bit-sliced rows with their pair invariants, as the
  // equivalence program takes them: the incidence builder reads binary words
  // from that store only.
  word_packing = 1;
  pair_invariant_option = 1;
  class_mode = 0;
  const store_shape saved_store = use_generation_store();
  release_generation_matrices();
  gen_code.q = 2;
  set_field(2);
  real_aut_mode = 1;
  invt_on = 0;
  // Invariants left by a generation run must not colour these codes.
  invt_allocate();
  invt.addinp = 0;

  gen_store_path = work_dir + "comp_file";
  const std::string out_path = work_dir + "out_iso.txt";
  const std::string in_path = work_dir + "inp_iso.txt";
  // Neither the store's reset nor the emptied output may destroy the input,
  // and the output and the store must be two files.
  if (output_is_input(out_path, in_path) || output_is_input(gen_store_path, in_path) ||
      output_not_regular(out_path)) {
    restore_store(saved_store);
    return;
  }
  if (same_file(out_path, gen_store_path)) {
    std::printf(" The file %s is the store file %s; nothing is written\n", out_path.c_str(),
                gen_store_path.c_str());
    restore_store(saved_store);
    return;
  }
  std::string why;
  std::FILE* out = open_output_file(out_path, "w", why);
  if (out == nullptr) {
    std::printf("\n File %s cannot be opened (%s)\n", out_path.c_str(), why.c_str());
    restore_store(saved_store);
    return;
  }
  checked_close(out, out_path);
  gen_store_file.name.assign(1, gen_store_path);
  gen_store_file.handle.assign(1, nullptr);
  form_store_reopen(gen_store_file);
  std::FILE* in = open_readable_file(in_path);
  if (in == nullptr) {
    std::printf("\n File %s do not exist\n", in_path.c_str());
    form_store_close(gen_store_file);
    restore_store(saved_store);
    return;
  }

  int count = 0;
  int block = 0;
  for (int ch = std::fgetc(in); ch != EOF; ch = std::fgetc(in)) {
    if (ch != '?') continue;
    ++block;
    form_store_reopen(gen_store_file);
    code_digits status = code_digits::ok;
    read_code_digits(in, gen_code, status);
    if (status == code_digits::ok) load_gen_matrix(gen_code);
    if (const char* why = unchecked_reason(status, gen_code)) {
      std::printf("\n Code %d of %s is not checked: %s\n", block, in_path.c_str(), why);
      continue;
    }
    gen_matrix.number = block;  // the code's name in a word source's message
    if (store_form_of_gen_matrix() < 0) continue;
    qmat_dual(gen_dual, gen_matrix);
    load_dual_into_gen_matrix();
    const int v = store_form_of_gen_matrix();
    if (v < 0) continue;
    if (kind == 3 || v == 0) {
      ++count;
      if (kind != 2) append_qmat_binary(out_path, gen_matrix, gen_matrix.k, kind == 3 ? v : 0, count);
      append_generated_code(out_path, gen_code);
    }
  }
  std::fclose(in);
  form_store_close(gen_store_file);
  restore_store(saved_store);
}

}  // namespace kodra
