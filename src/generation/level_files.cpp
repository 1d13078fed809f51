#include "generation/level_files.h"

#include <algorithm>

#include "core/checked_write.h"
#include "core/field.h"
#include "core/file_checks.h"
#include "core/init.h"
#include "core/report.h"
#include "equivalence/store.h"
#include "generation/settings.h"

namespace kodra {

std::array<int32_t, GEN_VALUES + 1> spread{};

namespace {

constexpr const char* kUnit = "tamsa";

void check_level(int level) {
  if (level < 0 || level >= GEN_LEVELS) KODRA_FAIL(kUnit, "(level>=0)&&(level<120)");
}

// Level files are written only by this program, so a header outside the
// tables is a broken invariant, not bad input.
void check_record_shape(int32_t cols, int32_t rows) {
  // Both limits are inclusive because these are counts, not indices: 320 rows fill the indices
  // 0..319.
  if (rows < 0 || rows > GEN_TYPES || cols < 0 || cols > GEN_VALUES)
    KODRA_FAIL(kUnit, "(rows<=320)&&(cols<=65)");
}

void read_header(std::FILE* file, int32_t& cols, int32_t& rows, int32_t& serial,
                 int32_t& flag) {
  cols = rows = serial = flag = 0;
  // A partial match may already have filled some fields, so the sizes are cleared again. With cols
  // = 0 the record then fails the fit tests, which want cols equal to q.
  if (std::fscanf(file, "%d %d %d %d\n", &cols, &rows, &serial, &flag) != 4) {
    // A file that ends inside a header yields an empty flag-0 record.
    cols = rows = 0;
    flag = 0;
  }
  check_record_shape(cols, rows);
}

// One number of a body; -1 when there is none (the file ends, or holds
// something else): the record fits no run.
void read_entry(std::FILE* file, int32_t& entry) {
  int value = 0;
  entry = std::fscanf(file, "%d", &value) == 1 ? value : -1;
}

// An empty range, such as 2..1, gives false.
bool any_nonzero(int from, int to) {
  for (int i = from; i <= to; ++i)
    if (spread[static_cast<std::size_t>(i)] != 0) return true;
  return false;
}

// The level file being written: one at a time (sol.1 while level 1 is
// seeded, sol.(L + 1) while a parent of level L is expanded, the copy).
std::string writing_name;

}  // namespace

std::FILE* open_level_output(const std::string& name) {
  writing_name = name;
  // The store's records and a level's records in one file would overwrite
  // each other.
  if (same_file(name, gen_store_path)) write_failed(name, "it is the store file " + gen_store_path);
  return open_checked_output(name, "w");
}

void check_level_output(std::FILE* file) { check_write_error(file, writing_name); }

std::FILE* open_level_input(const std::string& name) {
  std::FILE* f = open_readable_file(name);
  if (f != nullptr) return f;
  std::printf(" Reading the file %s failed: not a regular readable file\n", name.c_str());
  std::fflush(stdout);
  end_program(1);
}

void write_candidate_record(std::FILE* file, int flag, int level, int /*v*/, int t, int q,
                            int kind) {
  check_level(level);
  record_serial += 1;
  if (kind == 1) {
    if (t < 0 || t >= GEN_TYPES || q < 1 || q > GEN_VALUES) KODRA_FAIL(kUnit, "(t<320)&&(q<=65)");
    int rows = 0;
    for (int i = 0; i <= t; ++i)
      for (int j = 0; j < q; ++j)
        if (rest_counts[i][0][j] != 0) ++rows;
    std::fprintf(file, "\n");
    std::fprintf(file, "? %d %d %d %d\n", q, rows, record_serial, flag);
    for (int i = 0; i <= t; ++i)
      for (int j = 0; j < q; ++j) {
        if (rest_counts[i][0][j] == 0) continue;
        for (int w = 0; w < q; ++w) std::fprintf(file, "%d ", split_counts[i][w][j]);
      }
  } else if (kind == 3) {
    if (t < 0 || t > GEN_TYPES || q < 1 || q > GEN_VALUES) KODRA_FAIL(kUnit, "(t<=320)&&(q<=65)");
    std::fprintf(file, "\n");
    std::fprintf(file, "? %d %d %d %d\n", q, t, record_serial, flag);
    for (int i = 0; i < t; ++i)
      for (int w = 0; w < q; ++w) std::fprintf(file, "%d ", sibling_counts[i][w]);
  }
  // A full disk stops the run at the record it lost.
  check_level_output(file);
  if (flag == 1) level_counts[level][1] += 1;
  level_counts[level][2] += 1;
  level_counts[level][0] += 1;
}

void write_generated_vector(int zeros, std::FILE* file, int b, int count, int32_t& serial) {
  level_counts[1][2] += 1;
  serial += 1;
  std::fprintf(file, "\n");
  std::fprintf(file, "? %d 1  %d  0\n", gen_code.q, serial);
  std::fprintf(file, " %d ", zeros);
  for (int v = b + 1; v <= count; ++v) spread[v] = 0;
  for (int v = 1; v <= count; ++v) std::fprintf(file, "%d ", spread[v]);
  // The splits of one weight may be very many: a lost record stops them.
  check_level_output(file);
}

void write_split_if_nonunit(int zeros, std::FILE* file, int b, int count, int32_t& serial) {
  if (b >= 2 && any_nonzero(2, b)) write_generated_vector(zeros, file, b, count, serial);
}

// Each call owns spread[depth] and changes only later entries, so the caller's loop finds its own
// entry intact. With b = 2 and count = 3 the records come as (1,1,0), (1,0,1), (0,2,0), (0,1,1),
// (0,0,2).
void enumerate_level1_splits(int zeros, std::FILE* file, int b, int depth, int count,
                             int32_t& serial) {
  if (depth < 1 || count >= GEN_VALUES || depth > count) KODRA_FAIL(kUnit, "depth<=count");
  spread[depth] = b;
  // At depth 1 all entries equal 1, and seed_level1 has already written that row as the accepted
  // record, so it is not repeated here.
  if (depth > 1 && any_nonzero(2, depth)) write_generated_vector(zeros, file, depth, count, serial);
  // The entries taken from value `depth` go to the later values: i of them
  // to the next value (and, below the last value, on from there).
  for (int i = 1; spread[depth] > 0; ++i) {
    spread[depth] -= 1;
    if (depth < count - 1) {
      enumerate_level1_splits(zeros, file, i, depth + 1, count, serial);
    } else {
      spread[depth + 1] = i;
      if (any_nonzero(2, depth + 1)) write_generated_vector(zeros, file, depth + 1, count, serial);
    }
  }
}

namespace {

uint64_t decimal_width(uint64_t v) {
  uint64_t width = 1;
  for (; v >= 10; v /= 10) ++width;
  return width;
}

// The characters of the decimal forms of 1..count.
uint64_t serial_digits(uint64_t count) {
  uint64_t sum = 0;
  uint64_t low = 1;
  for (uint64_t width = 1; low <= count; ++width) {
    const uint64_t high = low > UINT64_MAX / 10 ? UINT64_MAX : 10 * low - 1;
    sum = add_saturating(sum, mul_saturating(std::min(count, high) - low + 1, width));
    if (high >= count) break;
    low = high + 1;
  }
  return sum;
}

}  // namespace

level1_size level1_file_size() {
  const int q = gen_code.q;
  const int columns = gen_code.N - gen_code.K;
  const uint64_t dq = decimal_width(static_cast<uint64_t>(std::max(q, 0)));
  level1_size z;
  uint64_t bytes = 0;  // all but the serials
  for (int w = std::max(gen_code.d, 1); w <= columns + 1 && w < GEN_COLS; ++w) {
    if (gen_settings.WEIGHT[static_cast<std::size_t>(w)] != 1) continue;
    const int ones = w - 1;
    const uint64_t dz = decimal_width(static_cast<uint64_t>(columns - ones));
    const uint64_t d_ones = decimal_width(static_cast<uint64_t>(ones));
    // " \n", "? q 1  serial  1\n", " zeros ones ", "0 " for the values 2..q - 1.
    z.records = add_saturating(z.records, 1);
    bytes = add_saturating(bytes, 15 + dq + dz + d_ones + 2 * static_cast<uint64_t>(std::max(q - 2, 0)));
    if (q <= 2) continue;
    // The compositions of `ones` into p = q - 1 parts but (ones, 0, ..., 0),
    // each "\n", "? q 1  serial  0\n", " zeros ", and "count " per value.
    const int p = q - 1;
    const uint64_t all = binomial_saturating(ones + p - 1, p - 1);
    const uint64_t splits = all == UINT64_MAX ? all : all - 1;
    z.records = add_saturating(z.records, splits);
    bytes = add_saturating(bytes, mul_saturating(splits, 13 + dq + dz + static_cast<uint64_t>(p)));
    // A value equals s in C(ones - s + p - 2, p - 2) of the compositions.
    uint64_t digits = 0;
    for (int v = 0; v <= ones; ++v)
      digits = add_saturating(digits, mul_saturating(decimal_width(static_cast<uint64_t>(v)),
                                                     binomial_saturating(ones - v + p - 2, p - 2)));
    digits = mul_saturating(digits, static_cast<uint64_t>(p));
    if (digits != UINT64_MAX) digits -= d_ones + static_cast<uint64_t>(p - 1);
    bytes = add_saturating(bytes, digits);
  }
  z.bytes = add_saturating(bytes, serial_digits(z.records));
  return z;
}

bool level1_fits() {
  const level1_size z = level1_file_size();
  if (z.bytes <= kLevelFileMaxBytes) return true;
  const uint64_t mib = mib_rounded_up(z.bytes);
  std::printf("\n The first level of this run has %s%llu records: %s would take %s%llu MiB, more than "
              "the %llu MiB allowed; the run is refused\n",
              at_least(z.records), static_cast<unsigned long long>(z.records),
              level_file_name("sol", 1).c_str(), at_least(z.bytes), static_cast<unsigned long long>(mib),
              static_cast<unsigned long long>(kLevelFileMaxBytes >> 20));
  return false;
}

void seed_level1() {
  const int q = gen_code.q;
  const int N = gen_code.N;
  const int K = gen_code.K;
  if (N < 1 || N >= GEN_COLS || K < 1 || K >= GEN_ROWS || K > N)
    KODRA_FAIL(kUnit, "(N<320)&&(K<120)&&(K<=N)");
  if (!set_field(q)) KODRA_FAIL(kUnit, "set_field(q)");
  seed_serial = 0;
  for (auto& level : level_counts) level[0] = level[1] = 0;
  for (int i = 0; i <= K; ++i) std::fill(gen_code[i].begin(), gen_code[i].begin() + N + 1, 0);

  gen_store_file.name.assign(1, gen_store_path);
  gen_store_file.handle.assign(1, nullptr);
  form_store_reopen(gen_store_file);

  const std::string sol = level_file_name("sol", 1);
  std::FILE* f = open_level_output(sol);
  for (int w = std::max(gen_code.d, 1); w <= N - K + 1; ++w) {
    if (gen_settings.WEIGHT[w] != 1) continue;
    const int ones = w - 1;  // the unit column carries the last 1 of the row
    const int zeros = N - K - ones;
    seed_serial += 1;
    level_counts[1][1] += 1;
    level_counts[1][2] += 1;
    std::fprintf(f, " \n");
    std::fprintf(f, "? %d 1  %d  1\n", q, seed_serial);
    std::fprintf(f, " %d %d ", zeros, ones);
    for (int v = 2; v < q; ++v) std::fprintf(f, "0 ");
    check_level_output(f);
    if (q > 2) enumerate_level1_splits(zeros, f, ones, 1, q - 1, seed_serial);
  }
  gen_code.n = N - K + 1;
  for (int i = 1; i <= K; ++i) gen_code[i][N - K + i] = 1;
  checked_close(f, sol);
  copy_level_file(sol, level_file_name("real_sol", 1));
}

void read_table_4225(std::FILE* file, count_cube& table, int32_t& cols, int32_t& rows,
                     int32_t& serial, int32_t& flag) {
  read_header(file, cols, rows, serial, flag);
  // The body stays unread and `table` keeps its old contents, so a caller must look at the flag
  // before using it.
  if (flag == 0) return;
  for (int t = 0; t < rows; ++t)
    for (int j = 0; j < cols; ++j) read_entry(file, table[t][0][j]);
}

void read_table_65(std::FILE* file, count_plane& table, int32_t& cols, int32_t& rows,
                   int32_t& serial, int32_t& flag) {
  read_header(file, cols, rows, serial, flag);
  single_column_types = 1;
  for (int t = 0; t < rows; ++t) {
    int64_t sum = 0;  // 65 counts of a changed file may pass 2^31
    for (int v = 0; v < cols; ++v) {
      read_entry(file, table[t][v]);
      sum += table[t][v];
      // A row 0 1 0 keeps the flag at 1, while 1 1 0 sums to 2 and clears it for the whole record.
      if (sum > 1) single_column_types = 0;
    }
  }
}

bool parent_record_fits(const count_cube& parent, int32_t cols, int32_t rows, int q, int columns) {
  if (cols != q) return false;
  int64_t total = 0;
  for (int t = 0; t < rows; ++t)
    for (int j = 0; j < cols; ++j) {
      const int32_t c = parent[static_cast<std::size_t>(t)][0][static_cast<std::size_t>(j)];
      // Negatives are refused one by one, since a missing number read as -1 could be balanced by
      // another count.
      if (c < 0) return false;
      total += c;
    }
  return total == columns;
}

bool pattern_record_fits(const count_plane& pattern, int32_t cols, int32_t rows,
                         const count_cube& parent, int32_t parent_rows, int q) {
  // The row counts are compared first because the loop uses one index t for both tables. A row 3
  // -1 against a parent row summing to 2 has the right sum, yet fails on the negative entry.
  if (cols != q || rows != parent_rows) return false;
  for (int t = 0; t < rows; ++t) {
    int64_t wanted = 0, got = 0;
    for (int j = 0; j < q; ++j) wanted += parent[static_cast<std::size_t>(t)][0][static_cast<std::size_t>(j)];
    for (int v = 0; v < q; ++v) {
      const int32_t c = pattern[static_cast<std::size_t>(t)][static_cast<std::size_t>(v)];
      if (c < 0) return false;
      got += c;
    }
    if (got != wanted) return false;
  }
  return true;
}

void level_record_broken(const std::string& file, int32_t serial) {
  std::printf("\n Level file %s: record %d does not fit the run (changed or cut outside it)\n",
              file.c_str(), serial);
  KODRA_FAIL(kUnit, "level record fits the run");
}

void copy_level_file(const std::string& from, const std::string& to) {
  // A copy onto the file itself would empty it before it is read.
  if (same_file(from, to)) write_failed(to, "it is the file " + from);
  std::FILE* in = open_level_input(from);
  std::FILE* out = open_level_output(to);
  char buffer[65536];
  std::size_t got = 0;
  while ((got = std::fread(buffer, 1, sizeof buffer, in)) > 0) checked_write(out, buffer, got, to);
  const bool read_failed = std::ferror(in) != 0;
  std::fclose(in);
  if (read_failed) {
    std::printf(" Reading the file %s failed\n", from.c_str());
    std::fflush(stdout);
    end_program(1);
  }
  checked_close(out, to);
}

}  // namespace kodra
