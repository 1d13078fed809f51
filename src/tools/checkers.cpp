#include "tools/checkers.h"

#include <cstdio>
#include <iostream>

#include "core/file_checks.h"
#include "core/text_format.h"
#include "core/console.h"
#include "core/text_format.h"

namespace kodra {
namespace {

// The digits of the prefix being printed; the walk never goes deeper than
// kMaxBinaryWordLength.
int word_digits[kMaxBinaryWordLength];

std::FILE* open_or_say(const char* path) {
  std::FILE* f = open_readable_file(path);
  if (f == nullptr) std::printf("File with name %s do not exist\n", path);
  return f;
}

// Number of the first block of "RRR_new", from block `from` on, equal to
// `block`; 0 when none is, -1 when the file is missing. Blocks before `from`
// are passed over without being read.
int find_in_rrr_new(const qmat& block, int from) {
  std::FILE* f = open_or_say("RRR_new");
  if (f == nullptr) return -1;
  qmat other;
  int count = 0, found = 0;
  while (found == 0 && skip_to_next_block(f)) {
    count += 1;
    if (count < from) continue;
    read_qmat(f, other);
    if (matrix_equal(block, other) == 1) found = count;
  }
  std::fclose(f);
  return found;
}

}  // namespace

int matrix_equal(const qmat& a, const qmat& b) {
  if (a.m != b.m || a.n != b.n) return 0;
  for (int i = 1; i <= a.m; ++i)
    for (int j = 1; j <= a.n; ++j)
      if (a.a[i][j] != b.a[i][j]) return 0;
  return 1;
}

void check_rrr_in_rrr_new() {
  std::FILE* f = open_or_say("RRR");
  if (f == nullptr) return;
  qmat block;
  int last = 0, number = 0;
  block_reader blocks{f};
  while (read_next_qmat(blocks, block)) {
    number += 1;
    std::printf(" %d \n", number);
    const int found = find_in_rrr_new(block, last);
    if (found < 0) break;
    if (found > 0) {
      last = found;
      continue;
    }
    std::printf("ERROR1");
    int answer = 0;
    (void)console_read_int(answer);
  }
  std::fclose(f);
}

void print_binary_words_start(int n, int w) {
  if (n > kMaxBinaryWordLength) {
    std::printf(" Words longer than %d digits are not printed\n", kMaxBinaryWordLength);
    return;
  }
  for (int& d : word_digits) d = 0;
  print_binary_words(n, w, 0, 0);
}

void print_binary_words(int left, int w, int depth, int bit) {
  if (w > left || w < 0) return;
  if (depth < 0 || depth + left > kMaxBinaryWordLength) return;
  for (int i = 0; i < depth; ++i) std::printf("%d", word_digits[i]);
  std::printf("\n");
  if (left == 0) {
    for (int i = 0; i < depth; ++i)
      if (word_digits[i] == 1) std::cout << i + 1;
    std::cout << std::endl;
    return;
  }
  word_digits[depth] = bit;
  print_binary_words(left - 1, w - bit, depth + 1, 0);
  word_digits[depth] = 1 - bit;
  print_binary_words(left - 1, w - (1 - bit), depth + 1, 1);
}

}  // namespace kodra
