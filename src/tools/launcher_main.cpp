// kodra-launcher: the menu over the three programs.
#include "equivalence/entry.h"
#include "tools/launcher.h"

int main() {
  kodra::task_number = 0;
  kodra::task_count = 500;
  kodra::launcher_entry(0);
  return 0;
}
