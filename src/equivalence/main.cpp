/*
 * Selects task 0, hence folder RES_DIR0, and runs the menu.
 */
#include "equivalence/canon_int.h"
#include "equivalence/entry.h"

int main() {
  kodra::task_number = 0;
  kodra::task_count = 500;
  kodra::equivalence_menu();
  return 0;
}
