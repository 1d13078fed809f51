// Handlers of the weights-and-distance menu: spectra, minimum distances and
// the codewords up to a weight, code by code over the input file.
#include <algorithm>
#include <array>
#include <cstdio>
#include <string>

#include "core/clock.h"
#include "core/infset.h"
#include "core/init.h"
#include "core/shared_state.h"
#include "core/writers.h"
#include "distance/enumerate.h"
#include "distance/mindist.h"
#include "distance/spectrum.h"
#include "distance/transform.h"
#include "distance/weights.h"
#include "distance/weights_int.h"

namespace kodra {
namespace {

// Time of the last progress line of item 3.
double last_progress = 0.0;

// Items that enumerate on bit-sliced rows whenever the field allows it.
void pack_small_fields(const qmat& code) {
  if (code.q <= 4) word_packing = 1;
}

}  // namespace

void progress_every_3s(const int* count, int d) {
  const double now = cpu_seconds();
  if (now - last_progress > 3.0) {
    last_progress = now;
    std::printf("ALL %d  d= %d", *count, d);
  }
}

void run_spectrum_count(const std::string& input, const std::string& output) {
  init_globals();
  weights_files files;
  if (!weights_open(files, input, output)) return;
  qmat& code = input_code;
  while (weights_next_code(files, code)) {
    const int t = code.number;
    pack_small_fields(code);
    // The clock runs around the enumeration alone, so reading the block and writing the results
    // are not in the printed time.
    const double start = cpu_seconds();
    spectrum_count(code);
    write_time_line(files.out, cpu_seconds() - start);
    write_qmat_ext(files.out, code, code.k, t, "1");
    write_weight_spectrum(files.out);
    weights_check_output(files);
    // The test is on the ordinal in the file, so if block 100 was skipped no progress line appears
    // until a later multiple of 100.
    if (t % 100 == 0) print_weights_progress(t);
  }
  weights_close(files);
}

void run_spectrum_save(const std::string& input) {
  init_globals();
  weights_files files;
  if (!weights_open(files, input, input + "_r")) return;
  qmat& code = input_code;
  while (weights_next_code(files, code)) {
    const int t = code.number;
    std::printf("%d \n", t);
    // A refused code leaves no block, so the ordinals in the output can have gaps.
    if (!all_codewords_sorted_by_weight(code)) continue;
    write_saved_codewords(files.out, code, t);
    weights_check_output(files);
  }
  weights_close(files);
}

void run_mindist(const std::string& input) {
  init_globals();
  std::array<int, 100> histogram{};
  const double start = cpu_seconds();
  // Without this reset the first progress line would be timed from an earlier run's last line
  // instead of from the start of this one.
  last_progress = start;
  int largest = 0;
  int count = 0;
  weights_files files;
  if (!weights_open(files, input, input + "_r")) return;
  qmat& code = input_code;
  for (;;) {
    // The counter is printed as ALL after each code, so it has to start from zero for every one of
    // them.
    minstep_count = 0;
    // The count is raised before the read, so it includes the code about to be fetched: a file
    // with 5 usable codes leaves it at 6. Blocks skipped inside weights_next_code do not raise it.
    ++count;
    // The distance shown is the previous code's.
    progress_every_3s(&count, infsettv.minwt);
    if (!weights_next_code(files, code)) break;
    pack_small_fields(code);
    const int d = mindist(code);
    write_qmat_ext(files.out, code, code.k, code.number, "1");
    largest = std::max(largest, d);
    std::printf(" min d= %d  ALLd %d \n", d, largest);
    std::fprintf(files.out, " min d= %d  ALL %llu \n", d,
                 static_cast<unsigned long long>(minstep_count));
    // The range test keeps the index inside the array. A distance of 120 still gets its own line
    // and can raise the largest value, but it is absent from the histogram.
    if (d >= 0 && d <= 99) histogram[static_cast<std::size_t>(d)] += 1;
    weights_check_output(files);
  }
  // Distances that never occurred are left out: codes with distances 4, 4 and 6 give " 4: 2  6: 1
  // ".
  for (int d = 0; d <= 99; ++d)
    if (histogram[static_cast<std::size_t>(d)] != 0)
      std::fprintf(files.out, " %d: %d ", d, histogram[static_cast<std::size_t>(d)]);
  for (int d = 0; d <= 99; ++d)
    if (histogram[static_cast<std::size_t>(d)] != 0)
      std::printf(" %d: %d ", d, histogram[static_cast<std::size_t>(d)]);
  weights_close(files);
  std::printf("\n==  Elapsed time: %.2fs\n", cpu_seconds() - start);
}

void run_count_upto_w(const std::string& input, int w, int exact) {
  init_globals();
  // Taken before the files are opened, so the single time line at the end covers reading, counting
  // and writing for all codes together.
  const double start = cpu_seconds();
  weights_files files;
  if (!weights_open(files, input, input + "_r")) return;
  qmat& code = input_code;
  while (weights_next_code(files, code)) {
    const int t = code.number;
    count_codewords_weight(code, w, exact);
    write_qmat_ext(files.out, code, code.k, t, "1");
    write_weight_spectrum(files.out);
    weights_check_output(files);
    if (t % 10 == 0) print_weights_progress(t);
  }
  // This has to come before weights_close, which closes the output.
  write_time_line(files.out, cpu_seconds() - start);
  weights_close(files);
}

void run_save_upto_w(const std::string& input, int w, int exact) {
  init_globals();
  weights_files files;
  if (!weights_open(files, input, input + "_r")) return;
  qmat& code = input_code;
  while (weights_next_code(files, code)) {
    const int t = code.number;
    save_codewords_weight(code, w, exact, 0);
    // The store holds only the last save's codewords, so they must be written before the loop
    // reaches the next code.
    write_saved_codewords(files.out, code, t);
    weights_check_output(files);
    if (t % 10 == 0) print_weights_progress(t);
  }
  weights_close(files);
}

void run_count_weight_tofile(const std::string& input, int w, int exact) {
  init_globals();
  weights_files files;
  // No output handle is opened here; the results go through files.appended, by name, code by code.
  if (!weights_open_appending(files, input)) return;
  qmat code;
  while (weights_next_code(files, code)) {
    const int t = code.number;
    count_codewords_weight(code, w, exact);
    // Every usable code is appended, whatever its count turned out to be; the count itself goes
    // only to the progress line.
    write_infsets_and_mat(files.appended, code, code.k, t);
    print_weights_progress(t);
  }
  weights_close(files);
}

void run_spectrum_new(const std::string& input, const std::string& output) {
  init_globals();
  weights_files files;
  if (!weights_open(files, input, output)) return;
  qmat code;
  while (weights_next_code(files, code)) {
    const int t = code.number;
    // The measured span takes in the checks and the shaping of the table as well as the transform.
    const double start = cpu_seconds();
    // Refused codes (a field without the transform, a table too large) are
    // named on the console and leave no block.
    if (!spectrum_by_transform(code)) continue;
    write_time_line(files.out, cpu_seconds() - start);
    write_qmat_ext(files.out, code, code.k, t, "1");
    // These are counts per scalar class: over q = 3, 8 codewords of one weight show as 8 / 2 = 4.
    write_spectrum_b(files.out);
    weights_check_output(files);
    if (t % 100 == 0) print_weights_progress(t);
  }
  // The table is shared by all codes of the run and outlives each call, so it is released once,
  // after the loop.
  imat_free(charvec_table);
  weights_close(files);
}

void run_filter_by_distance(const std::string& input, int a) {
  init_globals();
  weights_files files;
  if (!weights_open_appending(files, input)) return;
  qmat code;
  while (weights_next_code(files, code)) {
    const int t = code.number;
    // A result of 0 means the distance does not exceed a, so with a = 4 a code of distance 4 is
    // appended and one of distance 5 is not.
    if (mindist_greater_than(code, a) == 0) write_infsets_and_mat(files.appended, code, code.k, t);
    if (t % 100 == 0) print_weights_progress(t);
  }
  weights_close(files);
}

}  // namespace kodra
