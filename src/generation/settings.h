// Parameters of the generation program and the settings file that keeps them
// between program runs.
//
// The file "settings" in the current folder holds one value per line, the
// number first and a label after it that the reader ignores: N, K, D, Q,
// W div, ORT, DD, LEVof PARALEL, BF, LevBF, then WEIGHT[w] for w = 1..N,
// then PROPORTIONAL[j] for j = 2..K. Two writers label the lines slightly
// differently (the defaults writer "%d   WEIGHT %d" and "%d   PROPORTIONAL%d",
// the menu's "%d   WEIGHT%d" and "%d    PROPORTIONAL%d"); both read back the
// same. A numeric form without labels (eleven values BF, LevBF, reserved,
// LEVof PARALEL, N, K, D, Q, W div, ORT, DD, then the weights and limits)
// has its own reader and writer.
//
// Values read from a file are checked before they size any loop or enter
// any sum: N 1..319, K 1..119 and K <= N, D 1..N, Q a supported field, W div
// 1..N, ORT 0..1, DD 0..319, LEVof PARALEL 0..119, BF 0..1, LevBF 0..K, the
// weight flags 0..1 and the limits 1..320 (the reserved word of the numeric
// form is carried along unchecked: nothing reads it). A file that fails, and
// a name that is not a regular readable file, is not accepted: the defaults
// are used, with a console message, and the file is kept under the first
// free name of settings.bad, settings.bad1, ... (the console says which), so
// it is never overwritten. The writers replace only a settings file: what
// else stands under the name (a folder, a FIFO, a link to some other file)
// is set aside the same way first.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace kodra {

constexpr int32_t GEN_MAX_N = 319;   // largest length the program accepts
constexpr int32_t GEN_MAX_K = 119;   // largest dimension
constexpr int32_t GEN_NO_LIMIT = 320;  // PROPORTIONAL value meaning "no limit"

struct gen_settings_record {
  int32_t BF = 0;             // 1 during a brute-mode run
  int32_t LevBF = 0;          // starting dimension of brute mode, else 0
  int32_t reserved = 0;       // carried along (numeric form only), not used
  int32_t LEVof_PARALEL = 0;  // level of the task split; stored, not used
  int32_t N = 0;              // length of the codes
  int32_t K = 0;              // dimension
  int32_t D = 0;              // minimum distance required
  int32_t Q = 0;              // field size
  int32_t W_div = 0;          // divisor of the weights
  int32_t ORT = 0;            // 1: self-orthogonal codes only
  int32_t DD = 0;             // required dual distance
  int32_t weight_restricted = 0;  // 1: test every weight; 0: only the distance (per run)
  std::array<int32_t, GEN_MAX_N + 1> WEIGHT{};        // [1..319]: 1 = weight allowed
  std::array<int32_t, GEN_MAX_K + 1> PROPORTIONAL{};  // [0..119]; [j], j = 2..K, used
};

extern gen_settings_record gen_settings;

extern const char* const settings_file_name;  // "settings"

// Sets the defaults (N 8, K 3, D 2, Q 5, W div 1, ORT 0, weights 2..8 on,
// limits 320; weights 1..gen_code.N cleared first; DD, LEVof PARALEL, BF and
// LevBF keep their values), then reads "settings" when it exists and is
// accepted, else (after setting a file that is not accepted aside) creates it
// from the defaults in the defaults writer's form.
void read_settings(gen_settings_record& s);

// Writes gen_settings to "settings" in the menu's form; when the file cannot
// be opened, "Error while opening settings file.\n" and the system's
// description on standard error, and nothing is written. A write that fails
// ends the program (checked_write.h).
void write_settings();

// Clears gen_settings before new input parameters are asked (DD 1, W div 1,
// limits 320, everything else 0; weight_restricted is left alone).
void reset_gen_settings();

// The numeric form of "settings" (defaults N 24, K 12, D 8, Q 2, W div 1,
// ORT 0, DD 1, LEVof PARALEL 4, weights 8..24 on, limits 320); a missing
// file is created in the same form from the defaults.
void read_settings_numeric(gen_settings_record& s);

// Writes gen_settings in the numeric form to `path`, and weight_list := one
// row marking the weights 1..N whose WEIGHT flag is 1.
void write_settings_numeric(const std::string& path);

// Run fields of gen_code: n = N = 29, k = K = 3, d = dreq = 24, q = 7.
void set_generation_defaults();
void set_generation_defaults_call();

// True when every value of `s` that a file holds is in its range (above):
// the sizes may bound the loops over its tables, Q names a field, and no
// step, level or sum computed from the values can overflow.
bool settings_in_range(const gen_settings_record& s);

}  // namespace kodra
