#include "core/random_codes.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "core/checked_write.h"
#include "core/console.h"
#include "core/field.h"
#include "core/file_checks.h"

namespace kodra {

namespace {

void seed() { std::srand(static_cast<unsigned>(std::time(nullptr))); }

int random_entry(int q) { return std::rand() % q; }

// The file must read back: a matrix of more entries than the reader takes
// would be refused block by block.
constexpr int64_t kMaxEntries = int64_t{1} << 30;
// Largest file a writer produces; past it the parameters are refused rather
// than filling the disk.
constexpr int64_t kMaxFileBytes = int64_t{1} << 30;

bool check_parameters(int n, int k, int q, int num, int min_extra_columns) {
  if (!field_supported(q)) {
    std::printf(" q = %d is not a supported field size (2, primes up to 61, 4, 8, 9, 16, 25, 27, "
                "32, 49, 64); no file written\n", q);
    return false;
  }
  if (k < 1 || static_cast<int64_t>(n) < static_cast<int64_t>(k) + min_extra_columns || num < 0) {
    std::printf(" Invalid sizes n = %d, k = %d, num = %d: need 1 <= k, k + %d <= n, num >= 0; "
                "no file written\n", n, k, num, min_extra_columns);
    return false;
  }
  return true;
}

// Characters of the decimal form of v >= 0.
int64_t decimal_width(int64_t v) {
  int64_t width = 1;
  for (; v >= 10; v /= 10) ++width;
  return width;
}

// Refuses, before the file is opened, num blocks of rows x columns entries
// that could not be read back or would pass kMaxFileBytes. Sizes are taken in
// 64 bits; an entry is one digit, or at most two digits and a comma.
bool check_file_size(int64_t rows, int64_t columns, int q, int num, bool comma) {
  if (rows * columns > kMaxEntries) {
    std::printf(" Invalid sizes: a %lld x %lld matrix has more than %lld entries and could not be "
                "read back; no file written\n", static_cast<long long>(rows),
                static_cast<long long>(columns), static_cast<long long>(kMaxEntries));
    return false;
  }
  const int64_t entry = comma ? decimal_width(q - 1) + 1 : 1;
  const int64_t header = 8 + decimal_width(rows) + decimal_width(columns) + decimal_width(q) +
                         decimal_width(num);
  const int64_t block = header + rows * (columns * entry + 1);
  if (num > 0 && block > (kMaxFileBytes - 1) / num) {
    std::printf(" Invalid sizes: %d matrices of %lld x %lld would pass %lld MB; no file written\n",
                num, static_cast<long long>(rows), static_cast<long long>(columns),
                static_cast<long long>(kMaxFileBytes >> 20));
    return false;
  }
  return true;
}


void write_entry(std::FILE* f, int value, bool comma) {
  std::fprintf(f, comma ? "%d," : "%d", value);
}

// The writers with an all-ones column; `identity` selects [I | 1 | random].
bool write_with_ones(const std::string& path, int n, int k, int q, int num, bool identity) {
  const bool comma = q > 10;
  if (!check_parameters(n, k, q, num, 1) || !check_file_size(k, n, q, num, comma)) return false;
  seed();
  replacement_file out;
  if (!replacement_begin(out, path)) return false;
  std::FILE* f = out.f;
  std::fprintf(f, "\n");
  for (int i = 1; i <= num; ++i) {
    std::fprintf(f, "? %d %d %d %d \n", k, n, q, i);
    for (int j = 1; j <= k; ++j) {
      for (int c = 1; c <= n; ++c) {
        int value;
        if (c == k + 1)
          value = 1;
        else if (identity && c <= k)
          value = (c == j) ? 1 : 0;
        else
          value = random_entry(q);
        write_entry(f, value, comma);
      }
      std::fprintf(f, "\n");
    }
    // A failing disk stops the writer soon after the write that failed.
    replacement_check(out);
  }
  replacement_commit(out);
  return true;
}

}  // namespace

bool gen_random_systematic(const std::string& path, int n, int k, int q, int num) {
  return write_with_ones(path, n, k, q, num, true);
}

bool gen_random_with_ones(const std::string& path, int n, int k, int q, int num) {
  return write_with_ones(path, n, k, q, num, false);
}

void row_cyclic_shift(qmat& c, int r) {
  const uint8_t* above = c.a[r - 1];
  uint8_t* row = c.a[r];
  for (int j = 2; j <= c.k; ++j) row[j] = above[j - 1];
  if (c.k >= 1) row[1] = above[c.k];
}

void set_identity(qmat& c) {
  for (int i = 1; i <= c.k; ++i)
    for (int j = 1; j <= c.k; ++j) c.a[i][j] = (i == j) ? 1 : 0;
}

void make_circulant(qmat& c) {
  for (int r = 2; r <= c.k; ++r) row_cyclic_shift(c, r);
}

bool gen_random_quasicyclic(const std::string& path, int n, int k, int q, int num) {
  const bool comma = q > 9;
  if (!check_parameters(n, k, q, num, 0) ||
      !check_file_size(k, static_cast<int64_t>(k) * (n / k), q, num, comma))
    return false;
  seed();
  replacement_file out;
  if (!replacement_begin(out, path)) return false;
  std::FILE* f = out.f;
  const int b = n / k;
  qmat block;
  qmat assembled;
  qmat_init(block, k, k, q);
  block.k = k;  // the shift and identity work over the block's k columns
  qmat_init(assembled, k, n, q);
  assembled.k = k;
  std::fprintf(f, "\n");
  for (int i = 1; i <= num; ++i) {
    for (int t = 1; t <= b; ++t) {
      for (int j = 1; j <= k; ++j) block.a[1][j] = static_cast<uint8_t>(random_entry(q));
      make_circulant(block);
      if (t == 1) set_identity(block);
      for (int r = 1; r <= k; ++r)
        for (int j = 1; j <= k; ++j) assembled.a[r][(t - 1) * k + j] = block.a[r][j];
    }
    std::fprintf(f, "? %d %d %d %d \n", k, k * b, q, i);
    for (int r = 1; r <= k; ++r) {
      for (int j = 1; j <= k * b; ++j) write_entry(f, assembled.a[r][j], comma);
      std::fprintf(f, "\n");
    }
    replacement_check(out);
  }
  qmat_free(block);
  qmat_free(assembled);
  replacement_commit(out);
  return true;
}

namespace {

std::string sized_name(int x, int y, int q) {
  return std::to_string(x) + "_" + std::to_string(y) + "." + std::to_string(q);
}

}  // namespace

bool gen_random_matrices_named(int n, int k, int q, int num) {
  const bool comma = q > 9;  // digit rows cannot hold entries of two digits
  if (!check_parameters(n, k, q, num, 0) || !check_file_size(k, n, q, num, comma)) return false;
  seed();
  replacement_file out;
  if (!replacement_begin(out, sized_name(n, k, q))) return false;
  std::FILE* f = out.f;
  std::fprintf(f, "\n");
  for (int i = 1; i <= num; ++i) {
    std::fprintf(f, "? %d %d %d %d \n", k, n, q, i);
    for (int j = 1; j <= k; ++j) {
      for (int c = 1; c <= n; ++c) write_entry(f, random_entry(q), comma);
      std::fprintf(f, "\n");
    }
    replacement_check(out);
  }
  replacement_commit(out);
  return true;
}

bool gen_random_sizes(int a, int b, int q, int num) {
  // Rows and columns are drawn independently, so b need not be below a.
  if (!check_parameters(1, 1, q, num, 0)) return false;
  if (a < 1 || b < 1) {
    std::printf(" Invalid size limits a = %d, b = %d: need a >= 1, b >= 1; no file written\n", a, b);
    return false;
  }
  const bool comma = q > 9;
  // The largest matrix the draws can give: b rows of a columns.
  if (!check_file_size(b, a, q, num, comma)) return false;
  seed();
  replacement_file out;
  if (!replacement_begin(out, sized_name(a, b, q))) return false;
  std::FILE* f = out.f;
  std::fprintf(f, "\n");
  for (int i = 1; i <= num; ++i) {
    // At least one row and one column, so every block reads back.
    const int rows = 1 + std::rand() % b;
    const int cols = 1 + std::rand() % a;
    std::fprintf(f, "? %d %d %d %d \n", rows, cols, q, i);
    for (int j = 1; j <= rows; ++j) {
      for (int c = 1; c <= cols; ++c) write_entry(f, random_entry(q), comma);
      std::fprintf(f, "\n");
    }
    replacement_check(out);
  }
  replacement_commit(out);
  return true;
}

bool read_random_parameters(int& n, int& k, int& q, int& num) {
  std::printf(" Enter n k q num ");
  if (console_read_int(n) && console_read_int(k) && console_read_int(q) &&
      console_read_int(num)) {
    console_drop_char();
    return true;
  }
  std::printf(" Not four numbers; no file written\n");
  return false;
}

}  // namespace kodra
