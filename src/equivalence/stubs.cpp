// Runs of the menu whose work is not built yet. Each says so in one line and
// returns to the menu, touching no file and no state.
#include <cstdio>

#include "equivalence/canon_int.h"

namespace kodra {

void run_geometry_matrices(const std::string&, const std::string&) {
  std::printf(" The geometry run is not built yet\n");
}

void run_canonical_forms(const std::string&, const std::string&) {
  std::printf(" The canonical-form run is not built yet\n");
}

void run_lcd_filter(const std::string&) {
  std::printf(" The LCD filter is not built yet\n");
}

void run_codes_file_to_file_checked(const std::string&, const std::string&, int) {
  std::printf(" The checked file-to-file run for codes is not built yet\n");
}

void run_codes_file_to_file(const std::string&, const std::string&) {
  std::printf(" The file-to-file run for codes is not built yet\n");
}

}  // namespace kodra
