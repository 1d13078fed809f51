// The whole classification of small inputs.
//
// The bytes are a matrix text file whose headers ask for at most 12 rows and
// 12 columns (an input with a larger header is refused before anything is
// read). Every block is read as the runs read it; a malformed block ends the
// program through the reader's report, an outcome like any other, and ends
// the input.
//
// Every block that is read goes the way of the matrices run (menu item 2):
// blocks with an entry other than 0 and 1 are skipped as the run skips them,
// the others through process_matrix_equivalence with the store of canonical
// forms in the private folder (three files of five slots) and every print
// option on. Past the reader nothing may end the program, and for every
// matrix M:
//   - every stored generator is a pair of permutations (rows, columns) that
//     maps M to itself;
//   - a copy of M with its rows and columns permuted (the permutations drawn
//     from the input's own bytes) gives the identical canonical matrix,
//     certificate and group order, and the store finds it equal;
//   - for every object the store finds equal, the column correspondence of
//     the equivalence line maps it onto the stored object (the rows of one
//     are the rows of the other after the columns are renumbered).
//
// Then every block goes the way of the codes run (menu item 1) twice, in the
// normal and in the real-automorphism form of the incidence matrix, each
// time on a store emptied first. Blocks the run skips (entries outside the
// field, incidence matrices too wide) are skipped, and so are codes with more
// than kMaxCodewords codewords or past the work bound kCodeWork. For every
// code C:
//   - every stored generator is an automorphism of the incidence matrix;
//   - a copy of C with its columns permuted and scaled by non-zero elements,
//     over GF(p^m) one field automorphism applied to every entry, and its
//     generator matrix changed into another one of the same code (choices
//     drawn from the input's bytes) gives the identical canonical incidence
//     matrix, certificate and group order, and the store finds it equal;
//   - a code the store finds equal has the canonical incidence matrix of the
//     stored code it is found equal to.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "canon/canon.h"
#include "core/code_check.h"
#include "core/field.h"
#include "core/init.h"
#include "core/shared_state.h"
#include "core/text_format.h"
#include "equivalence/canon_int.h"
#include "equivalence/run_state.h"
#include "equivalence/store.h"
#include "prepare/code_incidence.h"
#include "support/fuzz_support.h"

namespace kodra::fuzz {
namespace {

constexpr int kMaxSide = 12;

// False when some header asks for more than kMaxSide rows or columns. Every
// '?' counts, the way the reader would take it as a block's start: white
// space, an optional sign, digits; a header that cannot be read is left to
// the reader, whose report ends the input.
bool headers_small(const uint8_t* data, std::size_t size) {
  for (std::size_t at = 0; at < size; ++at) {
    if (data[at] != '?') continue;
    std::size_t p = at + 1;
    for (int field = 0; field < 2; ++field) {
      while (p < size && (data[p] == ' ' || (data[p] >= '\t' && data[p] <= '\r'))) ++p;
      bool negative = false;
      if (p < size && (data[p] == '+' || data[p] == '-')) negative = data[p++] == '-';
      int64_t v = 0;
      bool digits = false;
      while (p < size && data[p] >= '0' && data[p] <= '9') {
        v = std::min<int64_t>(v * 10 + (data[p++] - '0'), 1 << 30);
        digits = true;
      }
      if (!digits) break;
      if (!negative && v > kMaxSide) return false;
    }
  }
  return true;
}

struct matrix {
  int32_t m = 0, n = 0;
  std::vector<uint8_t> e;  // row by row
  uint8_t at(int32_t r, int32_t c) const {
    return e[static_cast<std::size_t>(r - 1) * n + static_cast<std::size_t>(c - 1)];
  }
};

// The results of one classification.
struct form {
  std::vector<uint8_t> canonical;
  uint32_t cert = 0;
  std::string order;
  bool is_new = false;
};

// Objects stored in this input's run, by output number (1, 2, ...).
std::vector<matrix> stored;

bool is_permutation(const std::vector<int32_t>& a, int32_t size) {
  if (static_cast<int32_t>(a.size()) <= size) return false;
  std::vector<char> seen(static_cast<std::size_t>(size) + 1, 0);
  for (int32_t x = 1; x <= size; ++x) {
    const int32_t y = a[static_cast<std::size_t>(x)];
    if (y < 1 || y > size || seen[static_cast<std::size_t>(y)]) return false;
    seen[static_cast<std::size_t>(y)] = 1;
  }
  return true;
}

void check_generators(const matrix& M) {
  std::vector<int32_t> cols, rows;
  for (int32_t g = 1; g <= ngens; ++g) {
    perm_expand(col_gens, g, cols, M.n);
    perm_expand(row_gens, g, rows, M.m);
    if (!is_permutation(cols, M.n) || !is_permutation(rows, M.m))
      finding("generator " + std::to_string(g) + " is not a pair of permutations");
    for (int32_t r = 1; r <= M.m; ++r)
      for (int32_t c = 1; c <= M.n; ++c)
        if (M.at(rows[static_cast<std::size_t>(r)], cols[static_cast<std::size_t>(c)]) != M.at(r, c))
          finding("generator " + std::to_string(g) + " is not an automorphism");
  }
}

// The rows of M with column c renumbered to label[c], sorted; and the sorted
// rows of S: equal when the labels map M onto S.
void check_correspondence(const matrix& M, const matrix& S) {
  if (S.m != M.m || S.n != M.n) finding("the store found an object of another size equal");
  std::vector<int32_t> label(static_cast<std::size_t>(M.n) + 1, 0);
  for (int32_t c = 1; c <= M.n; ++c) label[static_cast<std::size_t>(c)] = stored_labels.a[1][c];
  if (!is_permutation(label, M.n)) finding("the column correspondence is not a permutation");
  std::vector<std::vector<uint8_t>> mapped, target;
  for (int32_t r = 1; r <= M.m; ++r) {
    std::vector<uint8_t> row(static_cast<std::size_t>(M.n) + 1, 0);
    for (int32_t c = 1; c <= M.n; ++c) row[static_cast<std::size_t>(label[static_cast<std::size_t>(c)])] = M.at(r, c);
    mapped.push_back(row);
    std::vector<uint8_t> srow(static_cast<std::size_t>(M.n) + 1, 0);
    for (int32_t c = 1; c <= M.n; ++c) srow[static_cast<std::size_t>(c)] = S.at(r, c);
    target.push_back(srow);
  }
  std::sort(mapped.begin(), mapped.end());
  std::sort(target.begin(), target.end());
  if (mapped != target) finding("the column correspondence does not map the object onto the stored one");
}

form classify(const matrix& M, int ordinal) {
  fill_qmat(mat, M.m, M.n, 2, M.e);
  mat.number = ordinal;
  const int32_t before = NONEQU;
  const int status = run_to_end([] { process_matrix_equivalence(mat); });
  if (status != -1)
    finding("the matrices run ended the program (status " + std::to_string(status) +
            ") on a block the reader took");
  form f;
  f.is_new = NONEQU != before;
  check_generators(M);
  if (!is_permutation(canon_rows.elements, M.m) || !is_permutation(canon_cols.elements, M.n))
    finding("the canonical labelling is not a pair of permutations");
  for (int32_t i = 1; i <= M.m; ++i)
    for (int32_t j = 1; j <= M.n; ++j)
      f.canonical.push_back(M.at(canon_rows.elements[static_cast<std::size_t>(i)],
                                 canon_cols.elements[static_cast<std::size_t>(j)]));
  f.cert = canon_cert;
  f.order = aut_order_text();
  if (f.is_new) {
    stored.push_back(M);
    if (NUMEQU != static_cast<int32_t>(stored.size())) finding("the store numbers its records out of order");
  } else {
    if (stored_number < 1 || stored_number > static_cast<int32_t>(stored.size()))
      finding("the store found an equal record that was never stored");
    check_correspondence(M, stored[static_cast<std::size_t>(stored_number - 1)]);
  }
  return f;
}

// Fisher-Yates over 1..size with choices taken from the input's bytes.
std::vector<int32_t> drawn_permutation(int32_t size, const uint8_t* data, std::size_t length,
                                       std::size_t& cursor) {
  std::vector<int32_t> p(static_cast<std::size_t>(size) + 1);
  for (int32_t i = 0; i <= size; ++i) p[static_cast<std::size_t>(i)] = i;
  for (int32_t i = size; i >= 2; --i) {
    const uint8_t b = length > 0 ? data[cursor++ % length] : 0;
    std::swap(p[static_cast<std::size_t>(i)], p[static_cast<std::size_t>(1 + b % i)]);
  }
  return p;
}

void check_block(const qmat& c, int ordinal, const uint8_t* data, std::size_t size,
                 std::size_t& cursor) {
  matrix M{c.m, c.n, entries_of(c)};
  const form a = classify(M, ordinal);
  const std::vector<int32_t> rows = drawn_permutation(M.m, data, size, cursor);
  const std::vector<int32_t> cols = drawn_permutation(M.n, data, size, cursor);
  matrix P{M.m, M.n, {}};
  for (int32_t i = 1; i <= M.m; ++i)
    for (int32_t j = 1; j <= M.n; ++j)
      P.e.push_back(M.at(rows[static_cast<std::size_t>(i)], cols[static_cast<std::size_t>(j)]));
  const form b = classify(P, ordinal);
  if (b.is_new) finding("a permuted copy is stored as a new object");
  if (b.canonical != a.canonical) finding("a permuted copy has another canonical matrix");
  if (b.cert != a.cert) finding("a permuted copy has another certificate");
  if (b.order != a.order) finding("a permuted copy has another group order");
}

// ---- The codes run ----

// A code block as read: m x n entries over q.
struct code_block {
  int32_t m = 0, n = 0, q = 2;
  std::vector<uint8_t> e;  // row by row
  uint8_t& at(int32_t r, int32_t c) {
    return e[static_cast<std::size_t>(r - 1) * n + static_cast<std::size_t>(c - 1)];
  }
};

// The work of the codes run on a code grows with the size of its largest
// incidence matrix, (q-1)(S + 2n) rows by 2(q-1)n columns for S word
// classes, at most (q^m - 1)/(q - 1). Codes past kMaxCodewords codewords or
// past kCodeWork are left out, and so are the codes of an input once the
// work of those before reaches kCodeWork: an input must stay well inside the
// time limit.
constexpr double kMaxCodewords = 4096.0;
constexpr double kCodeWork = 1.0e6;

// The result of one code: the incidence matrix under its canonical
// labelling (with its shape and orientation), certificate and group order.
struct code_form {
  int status = -1;  // process_code_equivalence: 1 new, 0 equal, -1 not processed
  std::vector<uint8_t> canonical;  // rows, columns, orientation, then the entries
  uint32_t cert = 0;
  std::string order;
};

// Canonical incidence matrices of the codes stored in this pass, by output
// number (1, 2, ...).
std::vector<std::vector<uint8_t>> stored_codes;

// Every generator maps `mat`, the incidence matrix the code's run labelled,
// to itself. The pairs of permutations map the entries one to one, so it is
// enough that every non-zero entry goes to an equal one: then the zeros go to
// zeros.
void check_incidence_generators() {
  struct entry {
    int32_t r, c;
    uint8_t v;
  };
  std::vector<entry> nonzero;
  for (int32_t r = 1; r <= mat.m; ++r)
    for (int32_t c = 1; c <= mat.n; ++c)
      if (mat_entry(r, c) != 0) nonzero.push_back({r, c, mat_entry(r, c)});
  std::vector<int32_t> cols, rows;
  for (int32_t g = 1; g <= ngens; ++g) {
    perm_expand(col_gens, g, cols, mat.n);
    perm_expand(row_gens, g, rows, mat.m);
    if (!is_permutation(cols, mat.n) || !is_permutation(rows, mat.m))
      finding("code generator " + std::to_string(g) + " is not a pair of permutations");
    const int32_t* col = cols.data();
    const int32_t* row = rows.data();
    for (const entry& x : nonzero)
      if (mat_entry(row[x.r], col[x.c]) != x.v)
        finding("code generator " + std::to_string(g) + " is not an automorphism of the incidence matrix");
  }
}

code_form classify_code(const code_block& C, int ordinal) {
  qmat code;
  fill_qmat(code, C.m, C.n, C.q, C.e);
  code.number = ordinal;
  code_form f;
  const int32_t before = NONEQU;
  const int status = run_to_end([&] { f.status = process_code_equivalence(code); });
  if (status != -1)
    finding("the codes run ended the program (status " + std::to_string(status) +
            ") on a block the reader took");
  if (f.status == -1) return f;
  if ((f.status == 1) != (NONEQU != before)) finding("the codes run counted a code wrongly");
  check_incidence_generators();
  if (!is_permutation(canon_rows.elements, mat.m) || !is_permutation(canon_cols.elements, mat.n))
    finding("the canonical labelling of the incidence matrix is not a pair of permutations");
  const std::string shape = std::to_string(mat.m) + " " + std::to_string(mat.n) + " " +
                            std::to_string(tr_flag) + " ";
  f.canonical.assign(shape.begin(), shape.end());
  f.canonical.reserve(shape.size() + static_cast<std::size_t>(mat.m) * static_cast<std::size_t>(mat.n));
  const int32_t* rows = canon_rows.elements.data();
  const int32_t* cols = canon_cols.elements.data();
  for (int32_t i = 1; i <= mat.m; ++i)
    for (int32_t j = 1; j <= mat.n; ++j) f.canonical.push_back(mat_entry(rows[i], cols[j]));
  f.cert = canon_cert;
  f.order = aut_order_text();
  if (f.status == 1) {
    stored_codes.push_back(f.canonical);
    if (NUMEQU != static_cast<int32_t>(stored_codes.size()))
      finding("the store numbers its codes out of order");
  } else {
    if (stored_number < 1 || stored_number > static_cast<int32_t>(stored_codes.size()))
      finding("the store found an equal code that was never stored");
    if (stored_codes[static_cast<std::size_t>(stored_number - 1)] != f.canonical)
      finding("the store found a code equal whose canonical incidence matrix differs");
  }
  return f;
}

uint8_t next_byte(const uint8_t* data, std::size_t length, std::size_t& cursor) {
  return length > 0 ? data[cursor++ % length] : 0;
}

// x^(p^i) in the current field.
int frobenius(int x, int p, int i) {
  for (int t = 0; t < i; ++t) {
    int y = 1;
    for (int u = 0; u < p; ++u) y = gf_mul[y][x];
    x = y;
  }
  return x;
}

// A code equivalent to C, with the choices drawn from the input's bytes:
// columns permuted and scaled by non-zero elements, over GF(p^m) every entry
// mapped by one field automorphism, and the generator matrix changed to
// another one of the same code (each row plus a multiple of the next, then
// the rows permuted).
code_block equivalent_copy(const code_block& C, const uint8_t* data, std::size_t size,
                           std::size_t& cursor) {
  const int q = C.q;
  const int p = charq[q];
  int degree = 0;
  for (int t = 1; t < q; t *= p) ++degree;
  const int twist = degree > 1 ? next_byte(data, size, cursor) % degree : 0;
  const std::vector<int32_t> cols = drawn_permutation(C.n, data, size, cursor);
  code_block B = C;
  for (int32_t j = 1; j <= C.n; ++j) {
    const int scale = 1 + next_byte(data, size, cursor) % (q - 1);
    for (int32_t i = 1; i <= C.m; ++i) {
      const int x = C.e[static_cast<std::size_t>(i - 1) * C.n + static_cast<std::size_t>(cols[static_cast<std::size_t>(j)] - 1)];
      B.at(i, j) = static_cast<uint8_t>(frobenius(gf_mul[scale][x], p, twist));
    }
  }
  for (int32_t i = 1; i < C.m; ++i) {
    const int c = next_byte(data, size, cursor) % q;
    for (int32_t j = 1; j <= C.n; ++j) B.at(i, j) = static_cast<uint8_t>(gf_add[B.at(i, j)][gf_mul[c][B.at(i + 1, j)]]);
  }
  const std::vector<int32_t> rows = drawn_permutation(C.m, data, size, cursor);
  code_block R = B;
  for (int32_t i = 1; i <= C.m; ++i)
    for (int32_t j = 1; j <= C.n; ++j) R.at(i, j) = B.at(rows[static_cast<std::size_t>(i)], j);
  return R;
}

void check_code(const code_block& C, int ordinal, const uint8_t* data, std::size_t size,
                std::size_t& cursor) {
  const code_form a = classify_code(C, ordinal);
  if (a.status == -1) return;
  const code_block B = equivalent_copy(C, data, size, cursor);
  const code_form b = classify_code(B, ordinal);
  if (b.status == -1) finding("an equivalent copy of a code could not be processed");
  if (b.status == 1) finding("an equivalent copy of a code is stored as a new code");
  if (b.canonical != a.canonical) finding("an equivalent copy of a code has another canonical incidence matrix");
  if (b.cert != a.cert) finding("an equivalent copy of a code has another certificate");
  if (b.order != a.order) finding("an equivalent copy of a code has another group order");
}

// Every block through the codes run in the form `real`, on a store of its
// own (forms of the two layouts are never compared).
void codes_pass(const std::vector<code_block>& blocks, int real, const uint8_t* data,
                std::size_t size, std::size_t& cursor) {
  NONEQU = 0;
  stored_codes.clear();
  form_store_reopen();
  reset_run_state();
  real_automorphism = real;
  double work = 0.0;
  for (std::size_t b = 0; b < blocks.size(); ++b) {
    const code_block& C = blocks[b];
    const int ordinal = static_cast<int>(b) + 1;
    qmat code;
    fill_qmat(code, C.m, C.n, C.q, C.e);
    code.number = ordinal;
    if (!code_block_usable(code, ordinal)) continue;
    double words = 1.0;
    for (int32_t i = 0; i < C.m; ++i) words *= C.q;
    const double classes = (words - 1) / (C.q - 1);
    const double cost = (C.q - 1.0) * (C.q - 1.0) * (classes + 2.0 * C.n) * 2.0 * C.n;
    if (words > kMaxCodewords || work + cost > kCodeWork) continue;
    work += cost;
    if (!code_incidence_fits(code, real)) continue;
    check_code(C, ordinal, data, size, cursor);
  }
  real_automorphism = 0;
}

}  // namespace
}  // namespace kodra::fuzz

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  using namespace kodra;
  fuzz::enter_private_dir("classify", argc, argv);
  init_globals();
  form_store_init(11, 30000);
  // Few files of few slots (as menu items 11 and 12 allow): most forms share
  // a slot, so the chains of the store are walked and extended all the time.
  hash_file_count = 3;
  hash_table_size = 5;
  slot_table_reshape();
  for (int32_t& flag : print_flags) flag = 1;
  output_path = "/dev/null";
  results_file = std::fopen(output_path.c_str(), "w");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  using namespace kodra;
  using namespace kodra::fuzz;
  if (!headers_small(data, size)) return -1;
  NONEQU = 0;
  stored.clear();
  form_store_reopen();
  std::FILE* f = open_bytes(data, size);
  block_reader in{f};
  std::size_t cursor = 0;
  std::vector<code_block> code_blocks;
  while (next_block_or_report(in, mat)) {
    if (mat.m > 12 || mat.n > 12) finding("a header past the size bound was read");
    bool binary = true;
    for (int32_t i = 1; i <= mat.m; ++i)
      for (int32_t j = 1; j <= mat.n; ++j) binary = binary && mat.a[i][j] <= 1;
    code_blocks.push_back({mat.m, mat.n, mat.q, entries_of(mat)});
    if (!binary) continue;
    qmat block;
    fill_qmat(block, mat.m, mat.n, mat.q, entries_of(mat));
    check_block(block, in.blocks, data, size, cursor);
  }
  std::fclose(f);
  for (int real : {0, 1}) codes_pass(code_blocks, real, data, size, cursor);
  return 0;
}
