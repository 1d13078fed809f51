// The LCD filter (hidden item 101): the codes of a file whose hull, the
// intersection with the dual code, is {0}.
#include <cstdio>
#include <vector>

#include "core/checked_write.h"
#include "core/clock.h"
#include "core/file_checks.h"
#include "core/init.h"
#include "core/shared_state.h"
#include "core/text_format.h"
#include "core/writers.h"
#include "equivalence/canon_int.h"
#include "equivalence/file_frame.h"
#include "equivalence/run_state.h"
#include "equivalence/store.h"
#include "linalg/rank.h"

namespace kodra {

// Works on the code.m rows as generators and leaves the code unchanged. Zero columns are dropped
// first: they add nothing to an inner product of two rows, so the hull's dimension is the same
// without them.
int is_lcd_code(const qmat& code) {
  const int32_t k = code.m;
  const int32_t n = code.n;
  std::vector<int32_t> kept;  // the columns that are not zero in every row
  for (int32_t j = 1; j <= n; ++j)
    for (int32_t i = 1; i <= k; ++i)
      if (code.a[i][j] != 0) {
        kept.push_back(j);
        // One nonzero entry settles the column; going on would list it again for each further
        // nonzero row.
        break;
      }
  const int32_t width = static_cast<int32_t>(kept.size());
  // The zero code meets its dual only in {0}, so it counts as LCD, and no matrix without rows or
  // columns is built.
  if (width == 0 || k <= 0) return 1;

  qmat G;
  qmat_init(G, k, width, code.q);
  // kept counts from 0 and matrix columns from 1: with kept = {1, 3}, column 2 of G is column 3 of
  // the code.
  for (int32_t i = 1; i <= k; ++i)
    for (int32_t j = 1; j <= width; ++j)
      G.a[i][j] = code.a[i][kept[static_cast<std::size_t>(j - 1)]];
  G.k = k;
  qmat H;
  return qmat_hull_trivial(G, H) ? 1 : 0;
}

void run_lcd_filter(const std::string& path) {
  const double start = cpu_seconds();
  NONEQU = 0;
  init_globals();
  form_store_init(11, 30000);
  reset_run_state();
  // These checks stand before the store and the results file are opened, since either opening
  // could empty the input.
  if (output_is_input(output_path, path) || store_clashes_with_input(path) ||
      store_clashes_with_output(output_path) || output_not_regular(output_path))
    return;
  std::FILE* input = open_run_input(path);
  if (input == nullptr) return;
  form_store_reopen();
  if (!results_open_write()) {
    std::fclose(input);
    return;
  }
  block_reader blocks{input};
  blocks.other_q_ok = true;
  while (read_next_qmat(blocks, input_code)) {
    if (!code_block_readable(blocks, input_code)) continue;
    input_code.number = blocks.blocks;
    if (is_lcd_code(input_code) != 1) continue;
    // The number passed is the block's ordinal in the input, not a running count: if block 2 is
    // dropped, blocks 1 and 3 keep 1 and 3.
    write_qmat(results_file, input_code, input_code.k, blocks.blocks);
    checked_flush(results_file, output_path);
  }
  std::fclose(input);
  results_close();
  std::printf("==  Elapsed EQU time: %.2fs     \n", cpu_seconds() - start);
}

}  // namespace kodra
