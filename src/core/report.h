// The assertion report: the one way a broken internal check or a fatal input
// fault ends the run. It writes ERRORq.txt in the current folder, prints
// "ERROR" on the console, repeats the report line on standard error and exits
// with status 1 (open C streams, among them the results file, are flushed and
// closed by the exit).
#pragma once

namespace kodra {

[[noreturn]] void report_failure(const char* unit, int line, const char* condition);

// Every end of the program other than the return from main goes through here
// (the report above, the end of the console input, a failed write, a store
// file that cannot be opened): std::exit(status).
//
// In the fuzzing build (KODRA_FUZZING) it throws program_end instead, so that
// a harness running many inputs in one process can take the end of one input
// as an outcome and go on; every other build exits.
[[noreturn]] void end_program(int status);

#ifdef KODRA_FUZZING
struct program_end {
  int status;
};
#endif

}  // namespace kodra

// KODRA_FAIL("cons_str", "(com>0)&&(com!=n)") ends the run with that report.
#define KODRA_FAIL(unit, text) ::kodra::report_failure((unit), __LINE__, (text))
