// The assertion report: the one way a broken internal check or a fatal input
// fault ends the run. It writes ERRORq.txt in the current folder, prints
// "ERROR" on the console, repeats the report line on standard error and exits
// with status 1 (open C streams, among them the results file, are flushed and
// closed by the exit).
#pragma once

namespace kodra {

[[noreturn]] void report_failure(const char* unit, int line, const char* condition);

}  // namespace kodra

// KODRA_FAIL("cons_str", "(com>0)&&(com!=n)") ends the run with that report.
#define KODRA_FAIL(unit, text) ::kodra::report_failure((unit), __LINE__, (text))
