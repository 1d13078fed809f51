// Processor time, the only clock the programs read for elapsed times and
// progress lines.
#pragma once

#include <ctime>

namespace kodra {

// Processor time used by the program so far, in seconds.
inline double cpu_seconds() { return static_cast<double>(std::clock()) / CLOCKS_PER_SEC; }

}  // namespace kodra
