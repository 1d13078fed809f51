#include "core/report.h"

#include <cstdio>
#include <cstdlib>

namespace kodra {

void report_failure(const char* unit, int line, const char* condition) {
  const char* format = "kodra file %s: line %d: assertion failed: (%s)\n";
  if (std::FILE* f = std::fopen("ERRORq.txt", "w")) {
    std::fprintf(f, format, unit, line, condition);
    std::fclose(f);
  }
  std::printf("ERROR\n");
  std::fflush(stdout);
  std::fprintf(stderr, format, unit, line, condition);
  std::exit(1);
}

}  // namespace kodra
