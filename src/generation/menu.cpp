/*
 * Drives the generator from a console loop in which a choice edits gen_settings, starts a run or
 * leaves. gen_settings carries the parameters from one choice to the next. Both ways of starting a
 * run copy its target fields into gen_code, let apply_weight_rules reconcile the weights with
 * self-orthogonality, pick the word packing from the field size and then call start_generation.
 * The brute run differs by working at a temporarily longer length.
 */
#include "generation/menu.h"

#include <algorithm>
#include <cstdio>

#include "core/console.h"
#include "core/field.h"
#include "core/init.h"
#include "core/shared_state.h"
#include "generation/driver.h"
#include "generation/gen_state.h"
#include "generation/isodual.h"
#include "generation/settings.h"
#include "linalg/divisible.h"

namespace kodra {
namespace {

// Every allowed weight 1..N is a multiple of `divisor` (true when none is).
bool allowed_weights_divide(int divisor) {
  const gen_settings_record& s = gen_settings;
  for (int w = 1; w <= s.N; ++w)
    if (s.WEIGHT[static_cast<std::size_t>(w)] == 1 && w % divisor != 0) return false;
  return true;
}

void switch_off_weights_not_divisible(int divisor) {
  gen_settings_record& s = gen_settings;
  for (int w = 1; w <= s.N; ++w)
    if (w % divisor != 0) s.WEIGHT[static_cast<std::size_t>(w)] = 0;
}

void show_screen() {
  const gen_settings_record& s = gen_settings;
  std::printf("\n");
  std::printf("\t Generating  Linear Codes (GENERATION v1.0 Kodra first module)\n");
  std::printf("\n");
  std::printf("\n");
  // The test on Q keeps a settings record with Q = 0 from dividing by zero; Q = 3 shows 320 / 3 =
  // 106.
  std::printf("\t Field: q<8 ; Maximal lenght  %d      Maximal dimension %d,\n",
              s.Q > 0 ? 320 / s.Q : 0, 120);
  std::printf("\n");
  std::printf(" \t\tGenerate [%d,%d,%d;%d]  Linear codes", s.N, s.K, s.D, s.Q);
  if (s.ORT == 1) std::printf(" -- self-orthogonal");
  std::printf("\n");
  std::printf(" \t\tWith weights:\n");
  // Numbers the allowed weights consecutively: weights 8 and 12 print as wt1= 8 and wt2= 12.
  int ordinal = 0;
  for (int w = 1; w <= s.N; ++w)
    if (s.WEIGHT[static_cast<std::size_t>(w)] == 1) std::printf(" wt%d= %d,", ++ordinal, w);
  std::printf("\n \t\t Proportional columns:\n");
  for (int j = 2; j <= s.K; ++j)
    std::printf(" d%d->%d,", j, s.PROPORTIONAL[static_cast<std::size_t>(j)]);
  std::printf("\n");
  std::printf("\n");
  std::printf("\n");
  std::printf("\t1. Start\n");
  std::printf("\t2. Change input parameters\n");
  std::printf("\t3. Restriction on weights\n");
  std::printf("\t4. Restriction on proportional coordinates\n");
  std::printf("\t5. Dual distance %d\n", s.DD);
  std::printf("\t6. Brute generation \n");
  std::printf("\t7. About Kodra\n");
  std::printf("\t8. Check isoduality \n");
  std::printf("\t9. Exit \n");
  std::printf("\tChoose:");
}

// gen_code's target fields from the settings.
void copy_settings_to_code() {
  const gen_settings_record& s = gen_settings;
  gen_code.K = s.K;
  gen_code.q = s.Q;
  gen_code.N = s.N;
  gen_code.d = s.D;
  gen_code.DD = s.DD;
}

void print_run_end() {
  std::printf(" Constructed codes: %d", constructed_count);
  std::printf("\n");
  std::printf("==========================");
}

// Only fields the program supports: 2 and the prime powers up to 64.
int read_field_size() {
  for (;;) {
    std::printf("\n Enter q = ");
    const int q = read_int_between(1, 65);
    if (field_supported(q)) return q;
    std::printf(" q must be 2 or a prime power up to 64");
  }
}

// N is read first because it bounds k, d and dw.
void change_parameters() {
  gen_settings_record& s = gen_settings;
  reset_gen_settings();
  std::printf("\n Enter n = ");
  s.N = read_int_between(1, GEN_MAX_N);
  // A dimension above the length gives no code: not offered.
  std::printf("\n Enter k = ");
  s.K = read_int_between(1, std::min(GEN_MAX_K, s.N));
  std::printf("\n Enter d = ");
  s.D = read_int_between(1, s.N);
  s.Q = read_field_size();
  std::printf("\n Weights are divisible by dw = ");
  s.W_div = read_int_between(1, s.N);
  std::printf("\n Self orthogonal 1-Yes /  0-No  ");
  s.ORT = read_int_between(0, 1);
  gen_code.N = s.N;
  gen_code.q = s.Q;
  gen_code.d = s.D;
  gen_code.K = s.K;
  for (int w = 1; w <= s.N; ++w) s.WEIGHT[static_cast<std::size_t>(w)] = 0;
  // Allowed are the multiples of W_div from D up to N: N = 24, D = 8, W_div = 4 gives 8, 12, 16,
  // 20, 24.
  for (int w = s.D; w <= s.N; ++w)
    if (w % s.W_div == 0) s.WEIGHT[static_cast<std::size_t>(w)] = 1;
}

// Can only remove weights: one that is already off is not offered again, and entering new
// parameters rebuilds the table.
void restrict_weights() {
  gen_settings_record& s = gen_settings;
  for (int w = 1; w <= s.N; ++w) {
    if (s.WEIGHT[static_cast<std::size_t>(w)] != 1) continue;
    std::printf("\n Weight %d (y/n): ", w);
    const char c = read_yes_no();
    if (c == 'N' || c == 'n') s.WEIGHT[static_cast<std::size_t>(w)] = 0;
  }
}

void restrict_proportional() {
  gen_settings_record& s = gen_settings;
  std::printf("Enter the number of proportional column ");
  for (int j = 2; j <= s.K; ++j) {
    std::printf("\n in dimension  %d -> ", j);
    s.PROPORTIONAL[static_cast<std::size_t>(j)] = read_int_between(1, GEN_MAX_N);
  }
}

}  // namespace

// Works on gen_settings as it stands, so the record must be filled before the call. The end
// message appears only when start_generation returns true.
void start_generation_run() {
  gen_settings_record& s = gen_settings;
  s.BF = 0;
  // print_run_end reports this counter, so it starts from zero for each run.
  constructed_count = 0;
  copy_settings_to_code();
  apply_weight_rules();
  write_settings();
  word_packing = s.Q < 5 ? 1 : 0;
  s.LevBF = 0;
  pair_invariant_option = word_packing;
  if (start_generation()) print_run_end();
}

namespace {

void run_brute() {
  gen_settings_record& s = gen_settings;
  // The run works at length N + K, which the tables must hold.
  if (s.N + s.K > GEN_MAX_N) {
    std::printf("\n Brute generation needs n + k <= %d; n + k = %d\n", GEN_MAX_N, s.N + s.K);
    return;
  }
  // Nothing has been changed before this point, so a refused run leaves the settings as they were.
  s.LevBF = 0;
  // gen_code.K is read here before copy_settings_to_code runs below; it was set when the menu
  // opened or when parameters were last entered.
  std::printf("Enter  starting dimension < %d :", gen_code.K);
  s.LevBF = read_int_between(1, s.K);
  // Replaces a dual distance chosen in the menu, and the value stays 1 after the run.
  s.DD = 1;
  gen_code.DD = 1;
  constructed_count = 0;
  copy_settings_to_code();
  apply_weight_rules();
  word_packing = s.Q < 5 ? 1 : 0;
  pair_invariant_option = word_packing;
  s.BF = 1;
  write_settings();
  // The longer length holds only around start_generation: N = 20, K = 5 runs at 25 and returns to
  // 20. The weight rules and write_settings come earlier and so see the entered length. The
  // restore below precedes the test of `complete`, so an incomplete run gets its length back too.
  s.N += s.K;
  gen_code.N = s.N;
  gen_code.n = s.N;
  const bool complete = start_generation();
  s.N -= s.K;
  gen_code.N = s.N;
  gen_code.n = s.N;
  if (complete) print_run_end();
}

}  // namespace

// Relies on divisibility forcing self-orthogonality: all weights divisible by 3 for q = 3, by 2
// for q = 4 (Hermitian), by 4 for q = 2. A requested ORT removes the weights that cannot occur;
// otherwise ORT is switched on when the allowed weights already imply it. With no weight allowed
// the divisibility test holds, so ORT is switched on as well. Other fields are left alone.
void apply_weight_rules() {
  gen_settings_record& s = gen_settings;
  if (s.Q == 3 || s.Q == 4) {
    const int divisor = s.Q == 3 ? 3 : 2;
    if (s.ORT == 1)
      switch_off_weights_not_divisible(divisor);
    else if (s.ORT == 0 && allowed_weights_divide(divisor))
      s.ORT = 1;
  } else if (s.Q == 2) {
    if (s.ORT == 1) {
      switch_off_weights_not_divisible(2);
      doubly_even = allowed_weights_divide(4) ? 1 : 0;
    } else {
      // Even weights alone do not make a binary code self-orthogonal, hence the divisor 4: weights
      // 8 and 12 switch ORT on, weights 6 and 8 leave it 0.
      doubly_even = allowed_weights_divide(4) ? 1 : 0;
      if (doubly_even == 1) s.ORT = 1;
    }
  }
}

void generation_menu() {
  real_aut_mode = 1;
  gen_output_prefix.clear();
  if (!make_dir("RES_DIR")) {
    std::printf("\n The folder RES_DIR cannot be created\n");
    return;
  }
  // Set before read_settings and before any run, since level, store and isoduality files are named
  // from work_dir.
  work_dir = "RES_DIR/";
  read_settings(gen_settings);
  parallel_level = 100;
  copy_settings_to_code();

  for (;;) {
    show_screen();
    int choice = 9;
    if (!read_int_between_or_end(1, 9, choice)) return;  // end of input: Exit
    switch (choice) {
      case 1:
        start_generation_run();
        break;
      case 2:
        change_parameters();
        break;
      case 3:
        restrict_weights();
        break;
      case 4:
        restrict_proportional();
        break;
      case 5:
        std::printf("Enter  dual distance :");
        // Changes gen_settings only; gen_code.DD follows when a run copies the settings.
        gen_settings.DD = read_int_between(1, GEN_MAX_N);
        break;
      case 6:
        run_brute();
        break;
      case 7:
        print_terms();
        break;
      case 8:
        // The check overwrites gen_code, the field tables and the packing options, and the menu
        // ends after it instead of showing the screen again.
        check_isoduality(1);
        return;
      default:
        return;
    }
  }
}

}  // namespace kodra
