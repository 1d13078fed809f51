#include "core/random_codes.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "core/field.h"

namespace kodra {

namespace {

void seed() { std::srand(static_cast<unsigned>(std::time(nullptr))); }

int random_entry(int q) { return std::rand() % q; }

bool check_parameters(int n, int k, int q, int num, int min_extra_columns) {
  if (!field_supported(q)) {
    std::printf(" q = %d is not a supported field size (2, primes up to 61, 4, 8, 9, 16, 25, 27, "
                "32, 49, 64); no file written\n", q);
    return false;
  }
  if (k < 1 || n < k + min_extra_columns || num < 0) {
    std::printf(" Invalid sizes n = %d, k = %d, num = %d: need 1 <= k, k + %d <= n, num >= 0; "
                "no file written\n", n, k, num, min_extra_columns);
    return false;
  }
  return true;
}

std::FILE* open_output(const std::string& path) {
  std::FILE* f = std::fopen(path.c_str(), "w");
  if (f == nullptr) std::printf(" Cannot open the file %s for writing\n", path.c_str());
  return f;
}

bool close_output(std::FILE* f, const std::string& path) {
  const bool failed = std::ferror(f) != 0;
  const bool close_failed = std::fclose(f) != 0;
  if (failed || close_failed) {
    std::printf(" Writing the file %s failed\n", path.c_str());
    return false;
  }
  return true;
}

void write_entry(std::FILE* f, int value, bool comma) {
  std::fprintf(f, comma ? "%d," : "%d", value);
}

// The writers with an all-ones column; `identity` selects [I | 1 | random].
bool write_with_ones(const std::string& path, int n, int k, int q, int num, bool identity) {
  if (!check_parameters(n, k, q, num, 1)) return false;
  seed();
  std::FILE* f = open_output(path);
  if (f == nullptr) return false;
  const bool comma = q > 10;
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
  }
  return close_output(f, path);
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
  if (!check_parameters(n, k, q, num, 0)) return false;
  seed();
  std::FILE* f = open_output(path);
  if (f == nullptr) return false;
  const int b = n / k;
  qmat block;
  qmat assembled;
  qmat_init(block, k, k, q);
  block.k = k;  // the shift and identity work over the block's k columns
  qmat_init(assembled, k, n, q);
  assembled.k = k;
  const bool comma = q > 9;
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
  }
  qmat_free(block);
  qmat_free(assembled);
  return close_output(f, path);
}

namespace {

std::string sized_name(int x, int y, int q) {
  return std::to_string(x) + "_" + std::to_string(y) + "." + std::to_string(q);
}

}  // namespace

bool gen_random_matrices_named(int n, int k, int q, int num) {
  if (!check_parameters(n, k, q, num, 0)) return false;
  seed();
  const std::string path = sized_name(n, k, q);
  std::FILE* f = open_output(path);
  if (f == nullptr) return false;
  const bool comma = q > 9;  // digit rows cannot hold entries of two digits
  std::fprintf(f, "\n");
  for (int i = 1; i <= num; ++i) {
    std::fprintf(f, "? %d %d %d %d \n", k, n, q, i);
    for (int j = 1; j <= k; ++j) {
      for (int c = 1; c <= n; ++c) write_entry(f, random_entry(q), comma);
      std::fprintf(f, "\n");
    }
  }
  return close_output(f, path);
}

bool gen_random_sizes(int a, int b, int q, int num) {
  // Rows and columns are drawn independently, so b need not be below a.
  if (!check_parameters(1, 1, q, num, 0)) return false;
  if (a < 1 || b < 1) {
    std::printf(" Invalid size limits a = %d, b = %d: need a >= 1, b >= 1; no file written\n", a, b);
    return false;
  }
  seed();
  const std::string path = sized_name(a, b, q);
  std::FILE* f = open_output(path);
  if (f == nullptr) return false;
  const bool comma = q > 9;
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
  }
  return close_output(f, path);
}

}  // namespace kodra
