// The equivalence program's menu: the one-time set-up, the defaults of the
// runs, the ten shown items and the hidden ones.
#include <cstdio>
#include <string>

#include "core/console.h"
#include "core/file_checks.h"
#include "core/init.h"
#include "core/random_codes.h"
#include "core/shared_state.h"
#include "equivalence/canon_int.h"
#include "equivalence/entry.h"
#include "equivalence/store.h"

namespace kodra {

int32_t task_number = 0;
int32_t task_count = 500;
int32_t real_automorphism = 0;

namespace {

// Slots per store file accepted at the hidden item 11: at least one (slot
// numbers are remainders modulo the size), at most a size whose table still
// fits in memory.
constexpr int kMaxSlots = 100000000;

void show_menu(const std::string& input_path) {
  std::printf("====================================================\n");
  std::printf("\n");
  std::printf("\n");
  std::printf("\n");
  std::printf("            Program 'Equivalence'  from Kodra  VER: O.1\n");
  std::printf("\n Input file: %s   Output file %s", input_path.c_str(), output_path.c_str());
  std::printf("\n");
  std::printf("\n");
  std::printf("    1. Calculate inequivalent codes\n");
  std::printf("    2. Calculate inequivalent matrices\n");
  std::printf("    3. What to print in the output file for codes \n");
  std::printf("    4. What to print in the output file for matrices \n");
  std::printf("    5. Change the name of the input file \n");
  std::printf("    6. Random codes - write in file with name 'RES_DIR0//EXAM.' \n");
  std::printf("    7. Random codes with automorphism - write in file with name 'RES_DIR0//EXAM.' \n");
  std::printf("    8. About Kodra\n");
  std::printf("    9. Real automorphism ");
  std::printf(real_automorphism == 1 ? "  -YES\n" : "  -NO\n");
  std::printf("    10. Exit \n");
  std::printf("    Choose: ");
}

}  // namespace

void equivalence_menu() {
  init_globals();
  form_store_init(11, 30000);
  // The other programs of the launcher work in RES_DIR/: this one takes its
  // own folder back at every start, so its files never land in theirs.
  work_dir = output_prefix;

  print_flags[0] = 1;
  print_flags[30] = 1;
  print_flags[38] = 1;
  real_automorphism = 0;
  std::string input_name = "EXAM";
  std::string input_path = work_dir + input_name;
  std::string run_output_path = input_path + "_r";
  output_path = run_output_path;
  int n = 40, k = 20, q = 2, num = 30;

  for (;;) {
    show_menu(input_path);
    // End of input ends the program here with status 0, as Exit does.
    const int choice = console_menu_choice();
    // 0 is also what a token that is not a number gives, after its line has
    // been dropped; only a read number leaves its line end to drop.
    if (choice == 0) continue;
    console_drop_char();
    if (choice < 0) continue;

    switch (choice) {
      case 1:
        run_codes_equivalence(input_path);
        break;
      case 2:
        std::printf(" Calculate inequivalent matrices\n");
        run_matrices_equivalence(input_path);
        break;
      case 3:
        menu_print_options_codes(input_path);
        break;
      case 4:
        menu_print_options_matrices(input_path);
        break;
      case 5: {
        std::printf(" Enter input file name ");
        input_name = console_read_word();
        console_drop_char();
        input_path = work_dir + input_name;
        run_output_path = input_path + "_r";
        output_path = run_output_path;
        // Looked at without blocking: a FIFO of that name is refused by the run.
        if (is_readable_file(output_path)) {
          std::printf("File with name %s alredy exist and will be replaced", output_path.c_str());
          console_drop_char();
        }
        std::printf("OK");
        break;
      }
      case 6:
        if (!read_random_parameters(n, k, q, num)) break;
        if (k <= 5000 ? gen_random_systematic(input_path, n, k, q, num)
                      : gen_random_with_ones(input_path, n, k, q, num))
          std::printf("OK");
        break;
      case 7:
        if (!read_random_parameters(n, k, q, num)) break;
        if (gen_random_quasicyclic(input_path, n, k, q, num)) std::printf("OK\n");
        break;
      case 8:
        print_terms();
        break;
      case 9:
        real_automorphism = real_automorphism == 1 ? 0 : 1;
        break;
      case 10:
        return;
      case 11: {
        // Asked again until the size lies in 1..kMaxSlots: 0 would be a
        // modulus of zero, a huge value an unbounded allocation.
        int size = 0;
        do {
          std::printf(" Enter new size of hash table ");
          size = 0;
          console_read_int(size);
        } while (size < 1 || size > kMaxSlots);
        hash_table_size = static_cast<uint32_t>(size);
        slot_table_reshape();
        std::printf("OK");
        break;
      }
      case 12: {
        std::printf(" Hash files<%d \n ", 11);
        int count = 0;
        do {
          std::printf(" Enter the number of hash files");
          count = 0;
          console_read_int(count);
        } while (count < 1 || count > 11);
        hash_file_count = count;
        slot_table_reshape();
        std::printf("OK ");
        break;
      }
      case 33:
        std::printf(" Geometry matrices\n");
        run_geometry_matrices(input_path, run_output_path);
        break;
      case 34:
        std::printf(" Canonical form\n");
        run_canonical_forms(input_path, run_output_path);
        break;
      case 88:
        std::printf(" Enter output file name ");
        input_name = console_read_word();
        run_output_path = work_dir + input_name;
        break;
      case 101:
        run_lcd_filter(input_path);
        break;
      case 111:
        std::printf(" Calculate inequivalent matricescirc\n");
        run_codes_file_to_file_checked(input_path, run_output_path, 1);
        break;
      case 333:
        std::printf("Calculate inequivalent codes ");
        run_codes_file_to_file(input_path, run_output_path);
        break;
      default:
        std::printf("Choose ");
        break;
    }
  }
}

}  // namespace kodra
