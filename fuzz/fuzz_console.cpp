// The console readers on arbitrary standard input.
//
// The first byte chooses what reads the console: the equivalence menu, the
// two print-option menus, the dialogs of the result-collection tools, the
// line readers of the dialogs one after the other, the launcher (as the
// executable starts it, and with the generation program run once first),
// the weights-and-distance menu or the generation menu; the remaining bytes
// are the whole standard input. Whatever they hold, the reader must end -- no
// hang (libFuzzer's time limit per input) -- with status 0 or 1: by its Exit
// item, at the end of the input, or through the program's own failure paths.
//
// An input holding '/' is refused (a typed file name could otherwise reach
// any file); the folder, the file and heap bounds and the bounds on the
// random-code writers and the generation runs are those of
// support/console_harness.h.
#include <cstdint>
#include <cstring>
#include <string>

#include "support/console_harness.h"
#include "support/fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  kodra::fuzz::console_initialize("console", argc, argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  using namespace kodra::fuzz;
  if (size == 0) return -1;
  if (std::memchr(data, '/', size) != nullptr) return -1;
  if (!console_fresh_input(data + 1, size - 1)) return -1;
  const uint8_t which = data[0];
  const int status = console_run(which >= 7 && which <= 10 ? which : which % 7);
  if (status != -1 && status != 0 && status != 1)
    finding("the program ended with status " + std::to_string(status));
  close_program_streams();
  return 0;
}
