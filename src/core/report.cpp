/*
 * Writes one failure line to ERRORq.txt and standard error, then ends the run through end_program,
 * which exits or, in the fuzzing build, throws.
 */
#include "core/report.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/file_checks.h"

namespace kodra {

void end_program(int status) {
#ifdef KODRA_FUZZING
  // A throw does not flush C streams as exit does, so pending console text is pushed out first.
  std::fflush(stdout);
  throw program_end{status};
#else
  std::exit(status);
#endif
}

void report_failure(const char* unit, int line, const char* condition) {
  const char* format = "kodra file %s: line %d: assertion failed: (%s)\n";
  // Never a blocking open: ERRORq.txt may be a FIFO.
  std::string why;
  if (std::FILE* f = open_output_file("ERRORq.txt", "w", why)) {
    std::fprintf(f, format, unit, line, condition);
    std::fclose(f);
  }
  std::printf("ERROR\n");
  std::fflush(stdout);
  std::fprintf(stderr, format, unit, line, condition);
  end_program(1);
}

}  // namespace kodra
