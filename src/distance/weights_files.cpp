// The frame of every handler of the weights-and-distance program: the input
// walk with its skipped blocks, the output file and its checks.
#include <cerrno>
#include <cstdio>
#include <string>

#include "core/checked_write.h"
#include "core/code_check.h"
#include "core/file_checks.h"
#include "core/infset.h"
#include "core/shared_state.h"
#include "core/writers.h"
#include "distance/weights_int.h"

namespace kodra {

bool weights_open(weights_files& files, const std::string& input, const std::string& output) {
  files = weights_files{};
  // Blocks of 0 rows must come back from the reader so that weights_next_code can name them by
  // ordinal and go on.
  files.blocks.empty_ok = true;
  // Tested before anything is opened, because mode "w" empties a file on opening and would destroy
  // the codes still to be read.
  if (!output.empty() && (output_is_input(output, input) || output_not_regular(output)))
    return false;
  // The input is opened ahead of the output, so a missing input leaves an earlier results file
  // untouched.
  files.blocks.f = open_readable_file(input);
  if (files.blocks.f == nullptr) {
    std::printf("File with name %s do not exist\n", input.c_str());
    return false;
  }
  if (output.empty()) return true;
  std::string why;
  files.out = open_output_file(output, "w", why);
  if (files.out == nullptr) {
    std::printf(" Cannot create the file %s (%s)\n", output.c_str(), why.c_str());
    // Callers return at once on false without weights_close, so the input has to be released here.
    std::fclose(files.blocks.f);
    files.blocks.f = nullptr;
    return false;
  }
  files.out_path = output;
  return true;
}

bool weights_open_appending(weights_files& files, const std::string& input) {
  const std::string appended = input + "r";
  if (output_is_input(appended, input) || output_not_regular(appended) ||
      !weights_open(files, input, ""))
    return false;
  // Set only after weights_open, which resets the whole record and would wipe the name.
  files.appended = appended;
  return true;
}

bool weights_next_code(weights_files& files, qmat& code) {
  while (read_next_qmat(files.blocks, code)) {
    // Skipped blocks use up an ordinal too: if block 2 is empty, the codes around it are numbered
    // 1 and 3.
    const int32_t ordinal = files.blocks.blocks;
    if (files.blocks.empty) {
      std::printf(" Code %d has no rows and is skipped\n", ordinal);
      continue;
    }
    // Comma-form entries may lie outside the field: such a block is skipped
    // before any field arithmetic.
    if (!code_block_usable(code, ordinal)) continue;
    code.number = ordinal;
    return true;
  }
  return false;
}

void weights_check_output(const weights_files& files) {
  // The stream is null in runs that only append by name.
  if (files.out != nullptr) check_write_error(files.out, files.out_path);
}

void weights_close(weights_files& files) {
  if (files.blocks.f != nullptr) std::fclose(files.blocks.f);
  files.blocks.f = nullptr;
  checked_close(files.out, files.out_path);
}

void print_weights_progress(int t) {
  std::printf("NUM %d", t);
  std::printf("\n");
  std::printf("  MD %d  br %lld \n", infsettv.minwt, static_cast<long long>(infsettv.nwords));
}

// Call it before another engine run changes nwords or the stores, and with word_packing as it was
// during the save, since that flag picks the store.
void write_saved_codewords(std::FILE* out, const qmat& code, int t) {
  const int rows = static_cast<int>(infsettv.nwords);
  if (word_packing)
    write_wmat(out, codeword_store, rows, code.n, code.q, t);
  else
    write_qmat_ext(out, dmatq, rows, t, "1");
}

void write_time_line(std::FILE* out, double seconds) {
  std::fprintf(out, "\n Time =  %10.3f seconds", seconds);
}

}  // namespace kodra
