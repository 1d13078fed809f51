// The launcher menu and its entry.
#include "tools/launcher.h"

#include <cstdio>
#include <vector>

#include "core/console.h"
#include "core/init.h"
#include "core/records.h"
#include "core/shared_state.h"
#include "distance/weights.h"
#include "equivalence/canon_int.h"
#include "equivalence/store.h"
#include "generation/gen_state.h"
#include "generation/menu.h"

namespace kodra {
namespace {

// Slots the weights-and-distance program sets for the store's table.
constexpr uint32_t kWeightsSlots = 555555;

// The store table the weights-and-distance program leaves behind when its
// menu starts: hash_file_count rows of 555555 slots, as the equivalence
// program's set-up shapes it. It is set here because the store belongs to a
// subsystem above the weights program's.
void shape_store_for_weights() {
  hash_table_size = kWeightsSlots;
  slot_table_reshape();
}

void show_menu() {
  std::printf("=============================================================\n");
  for (int i = 0; i < 4; ++i) std::printf("\n");
  std::printf("\t\t\t Linear Codes manipulator Kodra \n");
  std::printf("\n");
  for (int i = 0; i < 4; ++i) std::printf("\n");
  std::printf("\t1. Equivalence and authomorphism group\n");
  std::printf("\t2. Weightsand distance \n");
  std::printf("\t3. Generation and classification \n");
  std::printf("\t4. Exit\n");
  std::printf("\tChoose:");
}

}  // namespace

int32_t launcher_entry(int start) {
  init_globals();
  invt.addinp = 0;
  hash_table_size = kGenerationSlots;
  std::vector<std::vector<uint64_t>>().swap(slot_table);
  checked_assign(slot_table, 1, std::vector<uint64_t>{}, "c.a==NULL");
  checked_assign(slot_table[0], kGenerationSlots, uint64_t{1}, "NULL==r");
  return launcher_menu(start);
}

int32_t launcher_menu(int start) {
  if (start == 1) generation_menu();
  for (;;) {
    show_menu();
    // End of the input ends the program here (status 0); a token that is
    // not a number has been dropped with its line and gives 0.
    const int choice = console_menu_choice();
    if (choice <= 0) continue;
    console_drop_line_end();
    switch (choice) {
      case 1:
        equivalence_menu();
        break;
      case 2:
        shape_store_for_weights();
        weights_menu();
        break;
      case 3:
        generation_menu();
        break;
      case 4:
        return 4;
      default:
        break;
    }
  }
}

}  // namespace kodra
