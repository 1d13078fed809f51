// Program entry state.
#pragma once

#include <cstdint>

namespace kodra {

extern int32_t task_number;  // digit of the working folder RES_DIR<task_number>/
extern int32_t task_count;   // modulus of the generation program's (inactive) task split

}  // namespace kodra
