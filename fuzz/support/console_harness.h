// What the targets that drive the programs' menus share (fuzz_console,
// fuzz_outputs): the folder each input starts from, the entries, and the
// bounds on what an input may ask the random-code writers and the generation
// runs to do.
//
// The inputs stay inside the private folder: files grow to at most
// kFileLimit bytes while an input runs (a longer write fails as on a full
// disk, which the program reports), and the heap is bounded
// (memory_budget.cpp). The store has 11 files of kSlots slots at every
// start. The random-code writers are seeded with a fixed calendar time (an
// input does the same every time it runs) and write at most kRandomMatrices
// matrices of at most kRandomEntries entries: larger valid requests are
// refused, the way sizes past their limits are, since the canonical search of
// a matrix with hundreds of equal columns takes longer than the time limit
// (a 1 x 300 matrix of ones some seconds in this build) -- honest work, not
// what these targets are after. Generation runs are bounded the same way: at
// most kGenLength, kGenDim and kGenField for N, K and q, and kGenRuns runs per
// input. Before every input the folder holds the menu's input file
// RES_DIR0/EXAM (two equivalent 2 x 3 matrices), the codes RES_DIR/EXAM and
// RES_DIR/inp_iso.txt, the parts p0/f and p1/f of a collection (text with
// blocks and count triples) and the file s of blocks to split; between inputs
// the program's state is set back to that of a fresh start.
#pragma once

#include <sys/resource.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace kodra::fuzz {

// Small enough that a run on what the random-code items can write stays quick.
constexpr rlim_t kFileLimit = 4096;

// The initialiser's part: the private folder, the print options of a fresh
// program, the one-time set-up.
void console_initialize(const char* target, int* argc, char*** argv);

// Back to a fresh start (above), with `stdin_bytes` as the whole standard
// input; false when the input must not run (it holds '/': a typed file name
// could reach any file).
bool console_fresh_input(const uint8_t* stdin_bytes, std::size_t size);

// Runs one entry: 0 the equivalence menu, 1 and 2 the print-option menus, 3
// and 4 the dialogs of the mergers, 5 the splitter, 6 the line readers, 7 the
// launcher, 8 the launcher with the generation program first, 9 the
// weights-and-distance menu, 10 the generation menu; the status the program
// ended with, -1 when the entry returned. Bounded by kFileLimit and the heap
// budget while it runs.
int console_run(int entry);

// What the exit of the program would close: the store files, the results
// file, and every other stream the input opened.
void close_program_streams();

// The files the random-code writers replaced, complete, since the input
// began (the writers replace their file by design).
const std::vector<std::string>& files_replaced_by_writers();

}  // namespace kodra::fuzz
