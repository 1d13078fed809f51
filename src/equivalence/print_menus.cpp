// The print-option menus and the openers of the results file.
//
// Both menus edit the one table `print_flags` (entry c - 1 belongs to print
// code c), so an option that appears in both menus switches in both.
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "core/console.h"
#include "core/file_checks.h"
#include "core/shared_state.h"
#include "equivalence/canon_int.h"

namespace kodra {
namespace {

// `code` counts from 1, while the flag it stands for sits at index code - 1 of `print_flags`.
struct print_option {
  const char* text;
  int code;
};

// The typed number picks the entry by position, so the number inside each text must stay equal to
// its place in the table. Choice 4 takes entry 3, whose code 5 switches print_flags[4].
constexpr print_option codes_options[] = {
    {"1. Generator matrix\n", 1},
    {"2. Rank of the matrix\n", 2},
    {"3. Systematic coordinates \n", 4},
    {"4. Matrices with different systematic coordinates \n", 5},
    {"5. Minimum distance \n", 11},
    {"6. Spectrum (or partial spectrum) \n", 12},
    {"7. Generating set of codewords \n", 13},
    {"8. Order of automorphism group AUT \n", 31},
    {"9. Generators of AUT by coordinates \n", 32},
    {"10. Coordinates' orbits  \n", 34},
    {"11. Additional information \n", 41},
    {"12. Elapsed time \n", 39},
};

// Codes 33 and 35 are offered only here. A new entry shifts the fixed items 9 to 12 printed and
// tested in menu_print_options_matrices, which must then be renumbered too.
constexpr print_option matrices_options[] = {
    {"1. Matrix\n", 1},
    {"2. Order of automorphism group AUT \n", 31},
    {"3. Generators of AUT by columns \n", 32},
    {"4. Generators of AUT by rows \n", 33},
    {"5. Orbits of columns  \n", 34},
    {"6. Orbits of rows \n", 35},
    {"7. Additional information \n", 41},
    {"8. Elapsed time \n", 39},
};

// Needs code >= 1, since code 0 would index before the table.
int32_t& flag_of(int code) { return print_flags[code - 1]; }

// N is deduced from the array, so tables of different length share this one printer.
template <std::size_t N>
void show_options(const char* title, const print_option (&options)[N]) {
  std::printf("\n");
  std::printf("%s", title);
  for (const print_option& option : options) {
    // Both strings are five characters wide, which keeps the item texts in one column.
    std::printf("%s", flag_of(option.code) == 1 ? " yes " : "     ");
    std::printf("%s", option.text);
  }
}

// Reaches the whole table, so clearing from one menu also drops options listed only in the other.
void clear_all_flags() {
  for (int32_t& flag : print_flags) flag = 0;
}

// A choice outside 1..last, taken as an unsigned number as the menus do
// (so every negative value too), only shows the menu again.
bool is_item(int choice, unsigned last) {
  // Zero needs its own test because it would pass the upper bound; -1 turns into 4294967295 and
  // fails it.
  return choice != 0 && static_cast<unsigned>(choice) <= last;
}

// A path refused by the first test leaves `results_file` as it was, while a failed open leaves it
// null. Callers may write only after true.
bool results_open(const char* mode) {
  if (output_not_regular(output_path)) return false;
  std::string why;
  results_file = open_output_file(output_path, mode, why);
  if (results_file == nullptr) {
    std::printf(" Cannot open the results file %s (%s)\n", output_path.c_str(), why.c_str());
    return false;
  }
  return true;
}

}  // namespace

void menu_print_options_codes(const std::string& path) {
  constexpr unsigned options = sizeof(codes_options) / sizeof(codes_options[0]);
  for (;;) {
    show_options(" What to print in the output file? \n \n", codes_options);
    std::printf("     13. Noting\n");
    std::printf("     14. All options\n");
    std::printf("     15. Start\n");
    std::printf("     16. Exit\n");
    std::printf("\tChoose:");
    // End of input ends the program here; a token that is not a number
    // gives 0 and the menu again.
    const int choice = console_menu_choice();
    if (!is_item(choice, 16)) continue;
    if (static_cast<unsigned>(choice) <= options) {
      // The reference reaches into the shared table, so the switch takes effect at once: 0 becomes
      // 1 and 1 becomes 0.
      int32_t& flag = flag_of(codes_options[choice - 1].code);
      flag = (flag + 1) % 2;
    } else if (choice == 13) {
      clear_all_flags();
    } else if (choice == 14) {
      // Sets just the codes of this menu; flags outside it keep their values.
      for (const print_option& option : codes_options) flag_of(option.code) = 1;
    } else if (choice == 15) {
      // The run also ends this menu, so control goes back to the caller afterwards.
      run_codes_equivalence(path);
      return;
    } else {
      return;
    }
  }
}

void menu_print_options_matrices(const std::string& path) {
  constexpr unsigned options = sizeof(matrices_options) / sizeof(matrices_options[0]);
  for (;;) {
    show_options(" What to print in the output file for matrices? \n \n", matrices_options);
    std::printf("     9. Noting\n");
    std::printf("     10. All options\n");
    std::printf("     11. Start\n");
    std::printf("     12. Exit\n");
    std::printf("\tChoose:");
    const int choice = console_menu_choice();
    if (!is_item(choice, 12)) continue;
    if (static_cast<unsigned>(choice) <= options) {
      int32_t& flag = flag_of(matrices_options[choice - 1].code);
      flag = (flag + 1) % 2;
    } else if (choice == 9) {
      clear_all_flags();
    } else if (choice == 10) {
      for (const print_option& option : matrices_options) flag_of(option.code) = 1;
    } else if (choice == 11) {
      run_matrices_equivalence(path);
    } else {
      return;
    }
  }
}

// Append mode keeps the results already in the file and adds after them.
bool results_open_append() { return results_open("a"); }

bool results_open_write() { return results_open("w"); }

}  // namespace kodra
