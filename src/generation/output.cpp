/*
 * Results are turned into text here: the run's header, the constructed codes in several layouts,
 * and a weight report for a code together with its dual. Writing a code also counts it, in
 * constructed_count or in res_counts and inf_table, so the order of calls fixes the numbers
 * printed in the block headers. In brute mode N includes K extra columns during the run, which the
 * header and write_generated_code take off again. The remaining functions read the pair list, test
 * two control files and create task folders.
 */
#include "generation/output.h"

#include <cerrno>
#include <cstring>

#include "canon/canon.h"
#include "core/init.h"
#include "core/infset.h"
#include "core/shared_state.h"
#include "distance/spectrum.h"
#include "generation/restrictions.h"
#include "generation/settings.h"
#include "linalg/rank.h"

namespace kodra {
namespace {

// Entry as a digit, or A..F for 10..15; larger values write nothing.
void put_letter_digit(std::FILE* f, int value) {
  if (value >= 0 && value <= 9)
    std::fprintf(f, "%d", value);
  else if (value >= 10 && value <= 15)
    std::fputc('A' + (value - 10), f);
}

// The first column (1..n) that is non-zero in some row 1..k; n + 1 if none.
int first_nonzero_column(const gen_table& code) {
  // Columns form the outer loop, so the answer is the leftmost used column over all rows, not the
  // first entry of one row.
  for (int c = 1; c <= code.n; ++c)
    for (int r = 1; r <= code.k; ++r)
      if (code[r][c] != 0) return c;
  return code.n + 1;
}

}  // namespace

void write_gen_header(std::FILE* file) {
  const gen_settings_record& s = gen_settings;
  std::fprintf(file, "\n");
  if (s.BF == 0)
    std::fprintf(file,
                 " n=%d  k=%d  d=%d q=%d ; divisible by %d  ; self orthogonal %d,dual distance %d\n",
                 s.N, s.K, s.D, s.Q, s.W_div, s.ORT, s.DD);
  std::fprintf(file, "\n");
  std::fprintf(file, "\n");
  if (s.BF == 1) {
    std::fprintf(file, " Brute gen:\n");
    std::fprintf(file,
                 " n=%d  k=%d  d=%d q=%d ; divisible by %d  ; self orthogonal %d ; dual distance %d\n",
                 s.N - s.K, s.K, s.D, s.Q, s.W_div, s.ORT, s.DD);
  }
  std::fprintf(file, "   Possible weights: \n");
  for (int w = 1; w <= s.N && w <= GEN_MAX_N; ++w)
    if (s.WEIGHT[static_cast<std::size_t>(w)] > 0) std::fprintf(file, " %d", w);
  std::fprintf(file, "\n");
  std::fprintf(file, "\n");
  std::fprintf(file, "   Proportional columns: \n");
  for (int j = 2; j <= s.K && j <= GEN_MAX_K; ++j)
    std::fprintf(file, "%d -> %d ;", j, s.PROPORTIONAL[static_cast<std::size_t>(j)]);
  std::fprintf(file, "\n");
  std::fprintf(file, "\n");
}

void write_generated_code(std::FILE* file, const gen_table& code) {
  // Codes of a smaller dimension are passed over without being counted, so constructed_count
  // numbers complete codes only.
  if (code.k != code.K) return;
  constructed_count += 1;
  // In brute mode the first K columns are left out: with n = 25 and K = 5, columns 6..25 are
  // printed and the header gives length 20.
  const int c0 = gen_settings.BF == 1 ? code.K : 0;
  std::fprintf(file, "?%d %d %d %d\n", code.K, code.n - c0, code.q, constructed_count);
  // Above q = 9 an entry can have two digits, and without a separator 1,12 and 11,2 would both
  // read 112.
  const char* entry = code.q > 9 ? "%d," : "%d";
  for (int r = 1; r <= code.K; ++r) {
    for (int c = c0 + 1; c <= code.n; ++c) std::fprintf(file, entry, code[r][c]);
    std::fprintf(file, "\n");
  }
  std::fprintf(file, "\n %s \n", aut_order_text().c_str());
}

void write_generated_code_trimmed(std::FILE* file, const gen_table& code) {
  const int k = code.k;
  if (k < 1 || k > GEN_ROWS - 1) return;
  res_counts[1] += 1;
  // Slot 1 is the total over all dimensions and was advanced above, so a code with k = 1 must not
  // be counted there twice.
  if (k != 1) res_counts[static_cast<std::size_t>(k)] += 1;
  const int first = first_nonzero_column(code);
  // Only leading zero columns are cut: n = 10 with the first non-zero column 4 gives length 7. An
  // all-zero table gives length 0, which is kept out of inf_table.
  const int length = code.n - first + 1;
  if (length >= 1 && length <= GEN_COLS)
    inf_table[static_cast<std::size_t>(length)][static_cast<std::size_t>(k)] += 1;
  std::fprintf(file, "?%d %d %d %d %d\n", k, length, code.q, res_counts[static_cast<std::size_t>(k)],
               res_counts[1]);
  for (int r = 1; r <= k; ++r) {
    for (int c = first; c <= code.n; ++c) put_letter_digit(file, code[r][c]);
    std::fprintf(file, "\n");
  }
}

void append_generated_matrix_letters(const gen_table& code) {
  if (code.k != code.K) return;
  std::FILE* f = std::fopen(output_base.c_str(), "a");
  // The counter moves only after the file is open, so a failed open does not use up a number.
  if (f == nullptr) return;
  constructed_count += 1;
  const int n = gen_settings.BF == 1 ? code.n - code.K : code.n;
  std::fprintf(f, "?%d %d %d %d\n", code.K, n, code.q, constructed_count);
  for (int r = 1; r <= code.K; ++r) {
    for (int c = 1; c <= code.n; ++c) put_letter_digit(f, code[r][c]);
    std::fprintf(f, "\n");
  }
  std::fclose(f);
}

void copy_matrix_to_int_table(const qmat& matrix, gen_table& table) {
  const int k = std::min(matrix.k, matrix.m);
  const int n = std::min(matrix.n, GEN_COLS - 1);
  // Row 0 is copied along with the code's rows, while column 0 of the table keeps its old
  // contents. Both the row and column limits stay within the table.
  for (int r = 0; r <= k && r < GEN_ROWS; ++r)
    for (int c = 1; c <= n; ++c) table[r][c] = matrix.a[r][c];
  table.n = n;
  table.k = matrix.k;
  table.q = matrix.q;
}

void copy_matrix_to_int_table_twin(const qmat& matrix, gen_table& table) {
  copy_matrix_to_int_table(matrix, table);
}

void print_text_file(const std::string& path) {
  std::printf("\n\n\n=============================\n");
  std::printf("\n%s :\n\n", path.c_str());
  std::FILE* f = std::fopen(path.c_str(), "r");
  if (f == nullptr) {
    std::fprintf(stderr, "Error while opening the file.\n%s\n", std::strerror(errno));
  } else {
    for (int ch = std::fgetc(f); ch != EOF; ch = std::fgetc(f)) std::putchar(ch);
    std::fclose(f);
  }
  std::printf("\n\n=============================\n");
}

// Each '?' counts one block, and each '#' followed by two numbers adds a pair: "#3,7" appends (3,
// 7). Pairs already in the vector are kept, and a '#' without two numbers is passed over.
int read_all_not_eq(std::vector<std::pair<int, int>>& pairs) {
  std::FILE* f = std::fopen("all_not_eq", "r");
  if (f == nullptr) return 0;
  int count = 0;
  for (int ch = std::fgetc(f); ch != EOF; ch = std::fgetc(f)) {
    if (ch == '?') ++count;
    if (ch == '#') {
      int a = 0, b = 0;
      if (std::fscanf(f, "%d,%d", &a, &b) == 2) pairs.emplace_back(a, b);
    }
  }
  std::fclose(f);
  return count;
}

// The answer is 1 only when both files open, "all" is blank or starts with '!', and "all_not_eq"
// is either blank or starts with '?' and a number equal to the current N. Anything else gives 0.
int check_all_files() {
  // The first character after blanks and line ends, EOF when there is none.
  auto first_char = [](std::FILE* f) {
    int ch = std::fgetc(f);
    while (ch == ' ' || ch == '\t' || ch == '\n' || ch == '\r') ch = std::fgetc(f);
    return ch;
  };
  std::FILE* all = std::fopen("all", "r");
  if (all == nullptr) return 0;
  const int head = first_char(all);
  std::fclose(all);
  if (head != '!' && head != EOF) return 0;
  std::FILE* list = std::fopen("all_not_eq", "r");
  if (list == nullptr) return 0;
  const int c = first_char(list);
  int result = 0;
  if (c == EOF) {
    result = 1;
  } else if (c == '?') {
    int n = 0;
    result = std::fscanf(list, "%d", &n) == 1 && n == gen_settings.N ? 1 : 0;
  }
  std::fclose(list);
  return result;
}

int return_zero() { return 0; }

void write_lcd_report(const std::string& path) {
  // The candidate without its zero columns, and its dual.
  qmat code;
  const int k = gen_code.k;
  int n = 0;
  qmat_init(code, k, gen_code.n, gen_code.q);
  for (int c = 1; c <= gen_code.n; ++c) {
    if (is_zero_column(c)) continue;
    ++n;
    for (int r = 1; r <= k; ++r) code.a[r][n] = static_cast<uint8_t>(gen_code[r][c]);
  }
  // The matrix was sized for all columns before the zero ones were known; n is now lowered to the
  // columns kept, ahead of the spectrum and the dual.
  code.n = n;
  code.k = k;
  spectrum_count(code);
  // The spectrum is copied because the count for the dual writes its result to the same
  // infsettv.Aspec.
  std::vector<uint64_t> a(infsettv.Aspec.begin(), infsettv.Aspec.end());
  qmat dual;
  qmat_dual(dual, code);
  std::vector<uint64_t> b(static_cast<std::size_t>(n) + 1, 0);
  // A dual of dimension 0 has no non-zero words, so `b` stays all zero and no count is run.
  if (dual.k > 0) {
    spectrum_count(dual);
    for (int j = 1; j <= n && static_cast<std::size_t>(j) < infsettv.Aspec.size(); ++j)
      b[static_cast<std::size_t>(j)] = infsettv.Aspec[static_cast<std::size_t>(j)];
  }
  std::FILE* f = std::fopen(path.c_str(), "a");
  if (f == nullptr) return;
  for (int j = 1; j <= n; ++j) {
    const uint64_t aj = static_cast<std::size_t>(j) < a.size() ? a[static_cast<std::size_t>(j)] : 0;
    // The two spectra are added weight by weight and set against the binomial. For n = 4 and j = 2
    // with one word on each side, cj is 2, the total is 6 and the last column is 4.
    const uint64_t cj = aj + b[static_cast<std::size_t>(j)];
    const uint64_t total = binomial(n, j);
    std::fprintf(f, "%d: %3d| %llu  %llu \n", j, static_cast<int>(cj),
                 static_cast<unsigned long long>(total),
                 static_cast<unsigned long long>(total - cj));
  }
  std::fprintf(f, "\n");
  std::fclose(f);
}

void make_task_dirs(int count) {
  // work_dir keeps the bare prefix, and the task number is added only for the folder names: count
  // = 3 makes RES_DIRT0, RES_DIRT1 and RES_DIRT2, and count = 0 makes none.
  work_dir = "RES_DIRT";
  gen_settings.LEVof_PARALEL = 0;
  for (int i = 0; i < count; ++i) make_dir(work_dir + std::to_string(i));
}

}  // namespace kodra
