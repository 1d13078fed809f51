/*
 * Turns a failed check into a report on three outputs, then ends the run.
 */
#include "core/report.h"

#include <cstdio>
#include <cstdlib>

namespace kodra {

void end_program(int status) {
#ifdef KODRA_FUZZING
  // std::exit flushes open streams by itself; a throw does not, so console output is flushed here.
  std::fflush(stdout);
  throw program_end{status};
#else
  std::exit(status);
#endif
}

void report_failure(const char* unit, int line, const char* condition) {
  const char* format = "kodra file %s: line %d: assertion failed: (%s)\n";
  if (std::FILE* f = std::fopen("ERRORq.txt", "w")) {
    std::fprintf(f, format, unit, line, condition);
    std::fclose(f);
  }
  std::printf("ERROR\n");
  std::fflush(stdout);
  std::fprintf(stderr, format, unit, line, condition);
  end_program(1);
}

}  // namespace kodra
