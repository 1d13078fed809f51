/*
 * Turns a text into qmat records through the program's own reader, and copies a record's 1-based
 * entries into plain 0-based rows of ints that tests can compare.
 */
#include "support/qmat_blocks.h"

#include <cstdio>

#include "core/text_format.h"

namespace kodra {

std::vector<qmat> read_qmat_blocks(const std::string& text) {
  std::vector<qmat> blocks;
  if (text.empty()) return blocks;  // fmemopen refuses an empty buffer
  // The cast is sound because mode "r" never writes to the buffer.
  std::FILE* f = fmemopen(const_cast<char*>(text.data()), text.size(), "r");
  for (int ch = std::getc(f); ch != EOF; ch = std::getc(f)) {
    if (ch != '?') continue;
    blocks.emplace_back();
    read_qmat(f, blocks.back());
  }
  std::fclose(f);
  return blocks;
}

std::vector<std::vector<int>> qmat_entries(const qmat& c) {
  std::vector<std::vector<int>> rows;
  for (int i = 1; i <= c.m; ++i) {
    std::vector<int> row;
    for (int j = 1; j <= c.n; ++j) row.push_back(c.a[i][j]);
    rows.push_back(row);
  }
  return rows;
}

}  // namespace kodra
