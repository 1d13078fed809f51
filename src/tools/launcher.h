// The launcher: a menu over the three programs (equivalence, weights and
// distance, generation), the entry of the executable kodra-launcher.
//
// Each program sets its own working folder when its menu starts (RES_DIR0/
// for the equivalence program, RES_DIR/ for the other two), so a visit to one
// never moves the files of the next. End of the input at the launcher menu
// ends the program with status 0, as at every menu.
#pragma once

#include <cstdint>

namespace kodra {

// init_globals, invt.addinp := 0 (no invariants of an earlier run are added
// to the columns), the single store table of 555 slots the generation
// program uses with one store file (the equivalence program's set-up replaces
// it by its own), then launcher_menu(start); returns its result.
int32_t launcher_entry(int start);

// With start == 1 the generation program runs once first; then the menu:
// 1 the equivalence program, 2 the weights-and-distance program, 3 the
// generation program, 4 returns 4; any other number, or a token that is not
// a number, shows the menu again.
int32_t launcher_menu(int start);

}  // namespace kodra
