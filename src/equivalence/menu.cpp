// Placeholder until the equivalence menu lands.
#include "equivalence/canon_int.h"
#include "equivalence/entry.h"

namespace kodra {

int32_t task_number = 0;
int32_t task_count = 500;

void equivalence_menu() {}

}  // namespace kodra
