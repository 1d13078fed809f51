// Generation runs inside the test process, set up as the menu's items 2
// and 1 set them up, in the current folder (a scratch folder).
#pragma once

#include <string>
#include <vector>

namespace kodra {

struct gen_params {
  int q = 2;
  int N = 4;
  int K = 2;
  int D = 1;
  int W_div = 1;
  int ORT = 0;
  int DD = 0;
  std::vector<int> weights_off;  // allowed weights switched off afterwards (item 3)
  std::vector<int> proportional;  // PROPORTIONAL[2..K] when given (item 4)
};

struct gen_result {
  int constructed = 0;      // constructed_count after the run
  int blocks = 0;           // '?' blocks of the output file
  std::string output;       // the output file's text
  std::string output_name;  // its name
};

// The state a run of length N and dimension K over q (every weight allowed,
// d = 1, no output files) has after its level 1 is seeded, for tests that
// take the driver's or the augmentation test's steps themselves (a level
// file that cannot be written ends the program).
void prepare_run_state(int q, int N, int K);

// Sets the parameters as item 2 does (weights D..N divisible by W div on),
// applies weights_off, proportional and DD, then runs item 1.
gen_result run_generation(const gen_params& p);

}  // namespace kodra

namespace kodra {

// A block of a generation output file: the rows and the group order line.
struct generated_code {
  int k = 0, n = 0, q = 0, number = 0;
  std::vector<std::vector<int>> rows;
  std::string order;
};

// Every block "?k n q number" of the text with its k rows (digits, or
// entries followed by commas when q > 9) and the order on the next
// non-blank line.
std::vector<generated_code> parse_generated(const std::string& text);

}  // namespace kodra
