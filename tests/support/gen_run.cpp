/*
 * Drives the generation program through its global state and reads back the blocks it writes.
 * prepare_run_state stops once level 1 is seeded, while run_generation goes through a whole run
 * and collects its results from globals and the output file. Both overwrite shared settings and
 * use RES_DIR under the current folder, so runs in one process must follow one another.
 * parse_generated works on text alone.
 */
#include "support/gen_run.h"

#include <algorithm>
#include <sstream>

#include "core/init.h"
#include "core/shared_state.h"
#include "equivalence/store.h"
#include "generation/menu.h"
#include "generation/tamsa.h"
#include "support/run_binary.h"

namespace kodra {

void prepare_run_state(int q, int N, int K) {
  hash_table_size = kGenerationSlots;
  hash_file_count = 1;
  make_dir("RES_DIR");
  work_dir = "RES_DIR/";
  gen_store_path = work_dir + "comp_file";
  // The record is replaced before the weights are switched on, since this assignment would wipe
  // them.
  gen_settings = gen_settings_record{};
  for (int w = 1; w <= N; ++w) gen_settings.WEIGHT[static_cast<std::size_t>(w)] = 1;
  gen_settings.N = N, gen_settings.K = K, gen_settings.Q = q, gen_settings.D = 1;
  gen_settings.PROPORTIONAL.fill(GEN_NO_LIMIT);
  clear_table(gen_code);
  gen_code.N = N, gen_code.K = K, gen_code.q = q, gen_code.d = 1;
  word_packing = pair_invariant_option = q < 5 ? 1 : 0;
  real_aut_mode = 1;
  gen_output = nullptr;
  set_weight_restriction_flag();
  seed_level1();
}

gen_result run_generation(const gen_params& p) {
  init_globals();
  real_aut_mode = 1;
  make_dir("RES_DIR");
  work_dir = "RES_DIR/";
  gen_output_prefix.clear();
  parallel_level = 100;

  gen_settings_record& s = gen_settings;
  reset_gen_settings();
  s.N = p.N;
  s.K = p.K;
  s.D = p.D;
  s.Q = p.q;
  s.W_div = p.W_div;
  s.ORT = p.ORT;
  // With D = 4, N = 8 and W_div = 2 this allows weights 4, 6 and 8. weights_off is applied
  // afterwards, so it wins over this loop.
  for (int w = p.D; w <= p.N; ++w)
    if (w % p.W_div == 0) s.WEIGHT[static_cast<std::size_t>(w)] = 1;
  for (int w : p.weights_off) s.WEIGHT[static_cast<std::size_t>(w)] = 0;
  // The first value given belongs to index 2: {3, 5} sets PROPORTIONAL[2] = 3 and PROPORTIONAL[3]
  // = 5.
  for (std::size_t j = 0; j < p.proportional.size(); ++j) s.PROPORTIONAL[j + 2] = p.proportional[j];
  s.DD = p.DD;

  start_generation_run();

  gen_result r;
  r.constructed = constructed_count;
  r.output_name = output_base;
  r.output = read_file(output_base);
  r.blocks = static_cast<int>(std::count(r.output.begin(), r.output.end(), '?'));
  return r;
}

}  // namespace kodra

namespace kodra {

std::vector<generated_code> parse_generated(const std::string& text) {
  std::vector<generated_code> out;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] != '?') continue;
    generated_code c;
    // Dropping just the question mark lets both "?2 4" and "? 2 4" parse.
    std::istringstream head(line.substr(1));
    head >> c.k >> c.n >> c.q >> c.number;
    for (int r = 0; r < c.k && std::getline(in, line); ++r) {
      std::vector<int> row;
      if (c.q > 9) {
        std::istringstream cells(line);
        std::string cell;
        while (std::getline(cells, cell, ','))
          if (!cell.empty()) row.push_back(std::stoi(cell));
      } else {
        for (char ch : line)
          if (ch >= '0' && ch <= '9') row.push_back(ch - '0');
      }
      c.rows.push_back(row);
    }
    // Takes the first non-blank line after the rows, without its outer blanks, as the order. That
    // line is consumed, so a block lacking an order line would take the next header instead.
    while (std::getline(in, line)) {
      const std::size_t a = line.find_first_not_of(' ');
      if (a == std::string::npos) continue;
      c.order = line.substr(a, line.find_last_not_of(' ') - a + 1);
      break;
    }
    out.push_back(std::move(c));
  }
  return out;
}

}  // namespace kodra
