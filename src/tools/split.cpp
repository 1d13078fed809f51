#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "core/checked_write.h"
#include "core/file_checks.h"
#include "core/text_format.h"
#include "core/console.h"
#include "core/init.h"
#include "core/records.h"
#include "core/writers.h"
#include "tools/collect.h"

namespace kodra {
namespace {

// Counts per size: C[n][m] blocks of n columns and m rows; row kTotalsRow
// holds the counts per row count alone, so sizes use n < kTotalsRow only.
constexpr int kTotalsRow = 149;
constexpr int kCountRows = 150;
constexpr int kCountColumns = 50;

std::string part_file_name(int n, int m) { return std::to_string(n) + "_" + std::to_string(m) + ".rrr"; }

// Appends one block to its part file. The first block of a size creates the
// file; later ones reopen it for appending, so the number of sizes in the
// input never bounds the number of open files. False when the file cannot
// be opened (the block is then not counted).
bool write_to_part(const qmat& block, std::vector<std::vector<uint32_t>>& counts) {
  const int n = block.n, m = block.m;
  const std::string name = part_file_name(n, m);
  std::string why;
  std::FILE* f = open_output_file(name, counts[n][m] == 0 ? "w" : "a", why);
  if (f == nullptr) {
    std::printf(" File %s cannot be opened for writing (%s)\n", name.c_str(), why.c_str());
    return false;
  }
  counts[n][m] += 1;
  counts[kTotalsRow][m] += 1;
  write_qmat(f, block, m, static_cast<int>(counts[n][m]));
  checked_close(f, name);
  return true;
}

}  // namespace

void split_matrix_file(const std::string& path) {
  init_globals();
  std::FILE* input = open_readable_file(path);
  if (input == nullptr) {
    std::printf("File with name %s do not exist\n", path.c_str());
    return;
  }
  std::vector<std::vector<uint32_t>> counts(kCountRows, std::vector<uint32_t>(kCountColumns, 0));
  qmat block;
  int number = 0;
  block_reader blocks{input};
  while (read_next_qmat(blocks, block)) {
    number += 1;
    if (block.n < 0 || block.n >= kTotalsRow || block.m < 0 || block.m >= kCountColumns) {
      std::printf(" Block %d (%d x %d) is outside the table of sizes and is skipped\n", number,
                  block.m, block.n);
      continue;
    }
    write_to_part(block, counts);
  }
  std::fclose(input);
  const std::string summary_name = path + "ALL";
  std::string why;
  std::FILE* summary = open_output_file(summary_name, "w", why);
  if (summary == nullptr) {
    std::printf(" File %s cannot be opened for writing (%s)\n", summary_name.c_str(), why.c_str());
    return;
  }
  for (int i = 0; i < kCountRows; ++i)
    for (int j = 0; j < kCountColumns; ++j)
      if (counts[i][j] != 0) std::fprintf(summary, " %d      %d       %u  \n", i, j, counts[i][j]);
  checked_close(summary, summary_name);
}

void split_by_parameters() {
  std::printf(" enter the file:");
  std::string name;
  read_line(name);
  split_matrix_file(name);
}

}  // namespace kodra
