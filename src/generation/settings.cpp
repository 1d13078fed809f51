/*
 * Keeps gen_settings in a text file of one number per line, in a labelled or a numeric layout. A
 * reader fills the record with its defaults, lets the file's header override them, and checks the
 * ranges before N and K size the loops over weights and limits. When the file cannot be opened, it
 * is created from those defaults. The two layouts order the header differently, so a file must be
 * read in the form it was written in.
 */
#include "generation/settings.h"

#include <algorithm>
#include <cstdio>

#include "core/console.h"
#include "core/field.h"
#include "core/records.h"
#include "core/report.h"
#include "distance/mindist.h"
#include "generation/gen_state.h"

namespace kodra {

gen_settings_record gen_settings;
const char* const settings_file_name = "settings";

namespace {

constexpr const char* kUnit = "tamsa";

using field_ptr = int32_t gen_settings_record::*;

// The header values in the order of each form, with the labels of the
// labelled form.
struct header_line {
  field_ptr field;
  const char* label;
};
// The order of this table is the file format: values are assigned by position and labels are never
// compared, so moving an entry changes the meaning of existing files.
constexpr header_line kLabelledHeader[] = {
    {&gen_settings_record::N, "N"},
    {&gen_settings_record::K, "K"},
    {&gen_settings_record::D, "D"},
    {&gen_settings_record::Q, "Q"},
    {&gen_settings_record::W_div, "W div"},
    {&gen_settings_record::ORT, "ORT"},
    {&gen_settings_record::DD, "DD"},
    {&gen_settings_record::LEVof_PARALEL, "LEVof PARALEL"},
    {&gen_settings_record::BF, "BF"},
    {&gen_settings_record::LevBF, "LevBF"},
};
constexpr field_ptr kNumericHeader[] = {
    &gen_settings_record::BF,    &gen_settings_record::LevBF, &gen_settings_record::reserved,
    &gen_settings_record::LEVof_PARALEL, &gen_settings_record::N, &gen_settings_record::K,
    &gen_settings_record::D,     &gen_settings_record::Q,     &gen_settings_record::W_div,
    &gen_settings_record::ORT,   &gen_settings_record::DD,
};

// How a writer lays out the file.
enum class settings_form { defaults, menu, numeric };

// A record about to be written must have the sizes its loops rely on.
void check_writable(const gen_settings_record& s) {
  // Zero is accepted here, unlike in settings_in_range, because the loops then write nothing. The
  // upper bounds are the last indexes of WEIGHT and PROPORTIONAL.
  if (s.N < 0 || s.N > GEN_MAX_N || s.K < 0 || s.K > GEN_MAX_K)
    KODRA_FAIL(kUnit, "(N<=319)&&(K<=119)");
}

void write_form(std::FILE* f, const gen_settings_record& s, settings_form form) {
  check_writable(s);
  const char* weight = "%d\n";
  const char* limit = "%d\n";
  if (form == settings_form::numeric) {
    for (field_ptr field : kNumericHeader) std::fprintf(f, "%d\n", s.*field);
  } else {
    for (const header_line& line : kLabelledHeader)
      std::fprintf(f, "%d  %s\n", s.*line.field, line.label);
    const bool menu = form == settings_form::menu;
    weight = menu ? "%d   WEIGHT%d\n" : "%d   WEIGHT %d\n";
    limit = menu ? "%d    PROPORTIONAL%d\n" : "%d   PROPORTIONAL%d\n";
  }
  // The numeric form ignores the second argument.
  for (int w = 1; w <= s.N; ++w) std::fprintf(f, weight, s.WEIGHT[w], w);
  // Limits start at 2, so K = 1 writes none. With N 8 and K 3 a labelled file has 10 + 8 + 2 = 20
  // lines.
  for (int j = 2; j <= s.K; ++j) std::fprintf(f, limit, s.PROPORTIONAL[j], j);
}

// perror reports the current errno, so this must directly follow the failed fopen.
void say_cannot_open() { std::perror("Error while opening settings file.\n"); }

void write_settings_file(const char* path, const gen_settings_record& s, settings_form form) {
  std::FILE* f = std::fopen(path, "w");
  // A failed open is only reported; the caller gets no result and carries on with its record
  // unchanged.
  if (f == nullptr) {
    say_cannot_open();
    return;
  }
  write_form(f, s, form);
  std::fclose(f);
}

void say_out_of_range() {
  std::printf(
      "\n The settings file holds values out of range (N 1..319, K 1..119 and K <= N,"
      " D 1..N, Q a field up to 64, W div >= 1, DD >= 0); the defaults are used\n");
}

// Reads "settings" in `form` over the defaults in `s`: the header values,
// and, when they are in range, the weights 1..N and the limits 2..K; values
// out of range leave the defaults. A missing file is created from them.
void read_or_create(gen_settings_record& s, settings_form form) {
  std::FILE* f = std::fopen(settings_file_name, "r");
  if (f == nullptr) {
    write_settings_file(settings_file_name, s, form);
    return;
  }
  // The header is read directly into s, so the defaults must be saved first to be restorable.
  const gen_settings_record defaults = s;
  if (form == settings_form::numeric) {
    for (field_ptr field : kNumericHeader) s.*field = read_int_line(f);
  } else {
    for (const header_line& line : kLabelledHeader) s.*line.field = read_int_line(f);
  }
  // This check has to stand between the header and the tables: an N of 1000 would otherwise run
  // the weight loop past WEIGHT[319]. Flags above the N read keep their default values.
  if (settings_in_range(s)) {
    for (int w = 1; w <= s.N; ++w) s.WEIGHT[w] = read_int_line(f);
    for (int j = 2; j <= s.K; ++j) s.PROPORTIONAL[j] = read_int_line(f);
  } else {
    say_out_of_range();
    s = defaults;
  }
  std::fclose(f);
}

}  // namespace

bool settings_in_range(const gen_settings_record& s) {
  // N is checked first because K and D are then compared with it. ORT, BF, LevBF, LEVof_PARALEL
  // and reserved may hold any value.
  if (s.N < 1 || s.N > GEN_MAX_N) return false;
  if (s.K < 1 || s.K > GEN_MAX_K || s.K > s.N) return false;
  if (s.D < 1 || s.D > s.N) return false;
  if (!field_supported(s.Q)) return false;
  return s.W_div >= 1 && s.DD >= 0;
}

void read_settings(gen_settings_record& s) {
  s.D = 2;
  s.N = 8;
  s.K = 3;
  s.Q = 5;
  s.W_div = 1;
  s.ORT = 0;
  s.PROPORTIONAL.fill(GEN_NO_LIMIT);
  // The range to clear comes from the run's gen_code.N, not from s.N, and is clamped to stay
  // inside WEIGHT. It must be cleared before weights 2..8 are switched on; flags above it keep
  // their values unless the file supplies them.
  const int cleared = std::clamp(gen_code.N, 0, GEN_MAX_N);
  std::fill(s.WEIGHT.begin() + 1, s.WEIGHT.begin() + 1 + cleared, 0);
  std::fill(s.WEIGHT.begin() + 2, s.WEIGHT.begin() + 9, 1);
  read_or_create(s, settings_form::defaults);
}

void write_settings() { write_settings_file(settings_file_name, gen_settings, settings_form::menu); }

void reset_gen_settings() {
  gen_settings_record& s = gen_settings;
  s.BF = s.LevBF = s.reserved = s.LEVof_PARALEL = 0;
  // With N, K, D and Q at 0 the record fails settings_in_range until new parameters are filled in.
  s.D = s.N = s.K = 0;
  s.DD = 1;
  s.Q = 0;
  s.W_div = 1;
  s.ORT = 0;
  s.PROPORTIONAL.fill(GEN_NO_LIMIT);
  std::fill(s.WEIGHT.begin() + 1, s.WEIGHT.end(), 0);
}

void read_settings_numeric(gen_settings_record& s) {
  s.N = 24;
  s.K = 12;
  s.D = 8;
  s.Q = 2;
  s.W_div = 1;
  s.ORT = 0;
  s.DD = 1;
  s.LEVof_PARALEL = 4;
  s.BF = s.LevBF = s.reserved = 0;
  // The end is exclusive, so this switches on 8..24. Nothing is cleared first: other flags keep
  // what the record held unless the file replaces them.
  std::fill(s.WEIGHT.begin() + 8, s.WEIGHT.begin() + 25, 1);
  s.PROPORTIONAL.fill(GEN_NO_LIMIT);
  read_or_create(s, settings_form::numeric);
}

void write_settings_numeric(const std::string& path) {
  write_settings_file(path.c_str(), gen_settings, settings_form::numeric);
  // The word sources may then take generating sets from the allowed weights.
  const int n = std::clamp(gen_settings.N, 0, GEN_MAX_N);
  // This runs even when the file could not be opened. At least one column is requested, so N = 0
  // still gives a matrix of length 1. The marks go into row 0, and a WEIGHT value other than 1
  // counts as not allowed.
  qmat_init(weight_list, 1, std::max(n, 1), 2);
  for (int w = 1; w <= n; ++w) weight_list.a[0][w] = gen_settings.WEIGHT[w] == 1 ? 1 : 0;
}

void set_generation_defaults() {
  // Only these scalar fields change; the matrix entries and gen_settings stay as they are.
  gen_code.n = gen_code.N = 29;
  gen_code.k = gen_code.K = 3;
  gen_code.d = gen_code.dreq = 24;
  gen_code.q = 7;
}

void set_generation_defaults_call() { set_generation_defaults(); }

}  // namespace kodra
