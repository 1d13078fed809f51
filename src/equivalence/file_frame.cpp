/*
 * Carries a file-to-file run from set-up to closing, with its state in one file_run. A successful
 * file_run_begin leaves input, output and any store open; the caller then loops on file_run_next
 * and must test each block before using the record, because a refused field leaves the previous
 * block in it. The caller raises ne and flushes after a written object, and file_run_end closes
 * what the run opened.
 */
#include "equivalence/file_frame.h"

#include <cerrno>
#include <cstring>
#include <ctime>

#include "core/checked_write.h"
#include "core/clock.h"
#include "core/code_check.h"
#include "core/file_checks.h"
#include "core/init.h"
#include "equivalence/canon_int.h"
#include "equivalence/run_state.h"

namespace kodra {

void print_time_stamp(const char* format) {
  char text[100];
  const std::time_t now = std::time(nullptr);
  const std::tm* local = std::localtime(&now);
  // After strftime returns 0 the buffer's contents are unspecified, so it is emptied and a blank
  // line is printed.
  if (local == nullptr || std::strftime(text, sizeof text, format, local) == 0) text[0] = '\0';
  std::printf("%s\n", text);
}

uint64_t saturating_power(int q, int k) {
  uint64_t x = 1;
  const uint64_t base = q > 0 ? static_cast<uint64_t>(q) : 0;
  for (int i = 0; i < k; ++i) {
    // Dividing before multiplying catches the overflow before it can wrap: for q = 2, k = 63 gives
    // 2^63, while at k = 64 the test 2^63 > 2^63 - 1 holds and the maximum is returned.
    if (base != 0 && x > UINT64_MAX / base) return UINT64_MAX;
    x *= base;
  }
  return x;
}

bool file_run_begin(file_run& run, const std::string& input, const std::string& output,
                    run_store store) {
  print_time_stamp("== Start: %Y-%m-%d %H:%M:%S");
  run.start = cpu_seconds();
  restart_equiv_progress();
  run.ne = 0;
  run.store = store;
  run.output_name = output;
  // The menu has made this set-up; a run started otherwise gets it here
  // (both calls do their work once per program run).
  init_globals();
  form_store_init(11, 30000);
  reset_run_state();

  // Nothing is opened for writing before the input is known to stay intact
  // and to exist.
  if (output_is_input(output, input) || store_clashes_with_output(output) ||
      output_not_regular(output))
    return false;
  // A run without a store empties no store file, so its input may be one of them.
  if (store != run_store::none && store_clashes_with_input(input)) return false;
  run.input = open_run_input(input);
  if (run.input == nullptr) return false;
  std::string why;
  run.output = open_output_file(output, "w", why);
  if (run.output == nullptr) {
    std::printf(" Cannot open the output file %s (%s)\n", output.c_str(), why.c_str());
    std::fclose(run.input);
    run.input = nullptr;
    return false;
  }
  // The store is reopened, and so emptied, only once input and output are both open; a run refused
  // earlier leaves the stored forms intact.
  if (store == run_store::own) {
    form_store_names(run.own_files);
    form_store_reopen(run.own_files);
  } else if (store == run_store::program) {
    form_store_reopen();
  }
  run.blocks = block_reader{};
  run.blocks.f = run.input;
  run.blocks.other_q_ok = true;
  return true;
}

bool file_run_next(file_run& run, qmat& record) {
  if (!read_next_qmat(run.blocks, record)) return false;
  // Printed before the block is processed, so ne counts only objects written from earlier blocks.
  print_equiv_progress(run.blocks.blocks, run.ne);
  return true;
}

bool block_field_known(const block_reader& blocks) {
  if (!blocks.other_q) return true;
  std::printf(" Block %d is over %d elements, a field size without tables, and is skipped\n",
              blocks.blocks, blocks.other_q_size);
  return false;
}

bool code_block_readable(const block_reader& blocks, const qmat& code) {
  // The field test must come first: when it fails, the entry check would judge the previous
  // block's code under this block's ordinal.
  return block_field_known(blocks) && code_block_usable(code, blocks.blocks);
}

void file_run_flush(const file_run& run) { checked_flush(run.output, run.output_name); }

double file_run_end(file_run& run) {
  // Only the run's own handles are closed; the program's store stays open after the run.
  if (run.store == run_store::own) form_store_close(run.own_files);
  checked_close(run.output, run.output_name);
  if (run.input != nullptr) std::fclose(run.input);
  run.input = nullptr;
  print_time_stamp("== End: %Y-%m-%d %H:%M:%S");
  return cpu_seconds() - run.start;
}

}  // namespace kodra
