// The generation program's menu: its parameters, the runs (ordinary and
// brute mode) and the isoduality check.
//
// The program works in the folder RES_DIR/ (work_dir, created when the menu
// starts): level files, the store file and the isoduality files. The output
// files of a run (N_K_D.Q, with "b" after Q in brute mode, its header file
// with "h" and its table file with "inf") go to the current folder, as does
// the settings file.
//
// What a run classifies: linear codes of length N and dimension K over
// GF(Q) with minimum distance at least D, one per equivalence class, under
// permutations of coordinates for Q = 2, monomial maps for a prime Q, and
// monomial maps with a field automorphism for the other Q.
#pragma once

namespace kodra {

// The menu loop; returns after item 8 (the isoduality check), at item 9, and
// at the end of the input (as item 9).
void generation_menu();

// Item 1: a run with the parameters of gen_settings (the weight rules
// applied and the settings file written first), then, when the run took
// place, the line with the number of codes constructed.
void start_generation_run();

// The rules of items 1 and 6 on the weights, by Q: Q = 3 (2 for Q = 4)
// with ORT 1 switches off the weights not divisible by 3 (by 2), with ORT 0
// sets ORT := 1 when every allowed weight is divisible by 3 (by 2); Q = 2
// with ORT 1 switches off the odd weights and sets doubly_even when every
// allowed weight is divisible by 4, with ORT 0 sets doubly_even the same way
// and ORT := 1 when it is set. Other Q: nothing.
void apply_weight_rules();

}  // namespace kodra
