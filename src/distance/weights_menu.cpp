// The weights-and-distance program's menu: its folder and paths, the eleven
// shown items and the hidden items 12 and 55.
#include <cstdio>
#include <string>

#include "core/console.h"
#include "core/init.h"
#include "core/random_codes.h"
#include "core/shared_state.h"
#include "distance/moments.h"
#include "distance/weights.h"

namespace kodra {
namespace {

void show_menu(const std::string& input, const std::string& output) {
  std::printf("\n");
  std::printf("\n");
  std::printf("              Kodra\n");
  std::printf("\n Input file: %s   Output file %s", input.c_str(), output.c_str());
  std::printf("\n");
  std::printf("\n");
  std::printf("    1. Spec. count\n");
  std::printf("    2. Spec. save\n");
  std::printf("    3. Min. dist\n");
  std::printf("    4. Cosewords with with weight <=w (count)\n");
  std::printf("    5. Cosewords with with weight <=w (save)\n");
  std::printf("    6. Cosewords with with weight =w (count)\n");
  std::printf("    7. Cosewords with with weight =w (save)\n");
  std::printf("    8. Spec new \n");
  std::printf("    9. Input file\n");
  std::printf("    10. Random codes\n");
  std::printf("    11. Exit \n");
  std::printf("    Choose:");
}

}  // namespace

void weights_menu() {
  // The folder may exist already; a folder that cannot be made shows when a
  // handler opens its files there.
  work_dir = "RES_DIR";
  make_dir(work_dir);
  work_dir += "/";

  int n = 40, k = 20, q = 2, num = 30;
  const std::string input = work_dir + "EXAM";
  const std::string output = input + "_r";

  for (;;) {
    show_menu(input, output);
    // End of the input ends the program here (status 0); a token that is not
    // a number has been dropped with its line and gives 0.
    const int choice = console_menu_choice();
    if (choice <= 0) continue;
    console_drop_line_end();

    switch (choice) {
      case 1:
        std::printf(" Spec. count ");
        run_spectrum_count(input, output);
        break;
      case 2:
        std::printf(" Spec. save\n");
        run_spectrum_save(input);
        break;
      case 3:
        std::printf(" Min. dist\n");
        run_mindist(input);
        break;
      case 4: {
        std::printf("\n Enter w ");
        const int w = read_int_between(1, 319);
        run_count_upto_w(input, w, 0);
        break;
      }
      case 5: {
        std::printf("\n Enter w ");
        const int w = read_int_between(1, 319);
        run_save_upto_w(input, w, 0);
        break;
      }
      case 6:
        std::printf(" I am Tavo ");
        run_count_weight_tofile(input, 12, 1);
        break;
      case 8:
        std::printf(" SPEC New ");
        run_spectrum_new(input, output);
        break;
      case 9:
        // Both random items replace the input file; the values typed stay
        // the defaults of the next use.
        if (read_random_parameters(n, k, q, num)) gen_random_quasicyclic(input, n, k, q, num);
        break;
      case 10:
        if (read_random_parameters(n, k, q, num)) gen_random_systematic(input, n, k, q, num);
        break;
      case 11:
        return;
      case 12:
        run_exam_experiment();
        break;
      case 55:
        std::printf(" I am Tavo ");
        run_filter_experiment(input);
        break;
      default:
        std::printf("Choose someting");
        break;
    }
  }
}

}  // namespace kodra
