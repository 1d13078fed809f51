#include "generation/settings.h"

#include <algorithm>
#include <cstdio>

#include "core/console.h"
#include "core/field.h"
#include "core/report.h"
#include "generation/gen_state.h"

namespace kodra {

gen_settings_record gen_settings;
const char* const settings_file_name = "settings";

namespace {

constexpr const char* kUnit = "tamsa";

// Which labels a writer puts after the weight and limit values.
enum class settings_form { defaults, menu };

// A record about to be written must have the sizes its loops rely on.
void check_writable(const gen_settings_record& s) {
  if (s.N < 0 || s.N > GEN_MAX_N || s.K < 0 || s.K > GEN_MAX_K)
    KODRA_FAIL(kUnit, "(N<=319)&&(K<=119)");
}

void write_labelled(std::FILE* f, const gen_settings_record& s, settings_form form) {
  check_writable(s);
  std::fprintf(f, "%d  N\n", s.N);
  std::fprintf(f, "%d  K\n", s.K);
  std::fprintf(f, "%d  D\n", s.D);
  std::fprintf(f, "%d  Q\n", s.Q);
  std::fprintf(f, "%d  W div\n", s.W_div);
  std::fprintf(f, "%d  ORT\n", s.ORT);
  std::fprintf(f, "%d  DD\n", s.DD);
  std::fprintf(f, "%d  LEVof PARALEL\n", s.LEVof_PARALEL);
  std::fprintf(f, "%d  BF\n", s.BF);
  std::fprintf(f, "%d  LevBF\n", s.LevBF);
  const bool menu = form == settings_form::menu;
  for (int w = 1; w <= s.N; ++w)
    std::fprintf(f, menu ? "%d   WEIGHT%d\n" : "%d   WEIGHT %d\n", s.WEIGHT[w], w);
  for (int j = 2; j <= s.K; ++j)
    std::fprintf(f, menu ? "%d    PROPORTIONAL%d\n" : "%d   PROPORTIONAL%d\n",
                 s.PROPORTIONAL[j], j);
}

void write_numeric(std::FILE* f, const gen_settings_record& s) {
  check_writable(s);
  for (int32_t value : {s.BF, s.LevBF, s.reserved, s.LEVof_PARALEL, s.N, s.K, s.D, s.Q,
                        s.W_div, s.ORT, s.DD})
    std::fprintf(f, "%d\n", value);
  for (int w = 1; w <= s.N; ++w) std::fprintf(f, "%d\n", s.WEIGHT[w]);
  for (int j = 2; j <= s.K; ++j) std::fprintf(f, "%d\n", s.PROPORTIONAL[j]);
}

void say_cannot_open() { std::perror("Error while opening settings file.\n"); }

void say_out_of_range() {
  std::printf(
      "\n The settings file holds values out of range (N 1..319, K 1..119 and K <= N,"
      " D 1..N, Q a field up to 64, W div >= 1, DD >= 0); the defaults are used\n");
}

// The weights 1..N and limits 2..K that follow the header values.
void read_tables(std::FILE* f, gen_settings_record& s) {
  for (int w = 1; w <= s.N; ++w) s.WEIGHT[w] = read_int_line(f);
  for (int j = 2; j <= s.K; ++j) s.PROPORTIONAL[j] = read_int_line(f);
}

// Reads the rest of an open settings file after `read_header` has filled the
// header values; on values out of range `s` gets `defaults` back.
template <class ReadHeader>
void read_checked(std::FILE* f, gen_settings_record& s, const gen_settings_record& defaults,
                  ReadHeader read_header) {
  read_header(f, s);
  if (!settings_in_range(s)) {
    say_out_of_range();
    s = defaults;
    return;
  }
  read_tables(f, s);
}

}  // namespace

bool settings_in_range(const gen_settings_record& s) {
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
  const int cleared = std::clamp(gen_code.N, 0, GEN_MAX_N);
  std::fill(s.WEIGHT.begin() + 1, s.WEIGHT.begin() + 1 + cleared, 0);
  std::fill(s.WEIGHT.begin() + 2, s.WEIGHT.begin() + 9, 1);
  const gen_settings_record defaults = s;

  if (std::FILE* f = std::fopen(settings_file_name, "r")) {
    read_checked(f, s, defaults, [](std::FILE* in, gen_settings_record& r) {
      r.N = read_int_line(in);
      r.K = read_int_line(in);
      r.D = read_int_line(in);
      r.Q = read_int_line(in);
      r.W_div = read_int_line(in);
      r.ORT = read_int_line(in);
      r.DD = read_int_line(in);
      r.LEVof_PARALEL = read_int_line(in);
      r.BF = read_int_line(in);
      r.LevBF = read_int_line(in);
    });
    std::fclose(f);
    return;
  }
  std::FILE* f = std::fopen(settings_file_name, "w");
  if (f == nullptr) {
    say_cannot_open();
    return;
  }
  write_labelled(f, s, settings_form::defaults);
  std::fclose(f);
}

void write_settings() {
  std::FILE* f = std::fopen(settings_file_name, "w");
  if (f == nullptr) {
    say_cannot_open();
    return;
  }
  write_labelled(f, gen_settings, settings_form::menu);
  std::fclose(f);
}

void reset_gen_settings() {
  gen_settings_record& s = gen_settings;
  s.BF = s.LevBF = s.reserved = s.LEVof_PARALEL = 0;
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
  std::fill(s.WEIGHT.begin() + 8, s.WEIGHT.begin() + 25, 1);
  s.PROPORTIONAL.fill(GEN_NO_LIMIT);
  const gen_settings_record defaults = s;

  if (std::FILE* f = std::fopen(settings_file_name, "r")) {
    read_checked(f, s, defaults, [](std::FILE* in, gen_settings_record& r) {
      r.BF = read_int_line(in);
      r.LevBF = read_int_line(in);
      r.reserved = read_int_line(in);
      r.LEVof_PARALEL = read_int_line(in);
      r.N = read_int_line(in);
      r.K = read_int_line(in);
      r.D = read_int_line(in);
      r.Q = read_int_line(in);
      r.W_div = read_int_line(in);
      r.ORT = read_int_line(in);
      r.DD = read_int_line(in);
    });
    std::fclose(f);
    return;
  }
  std::FILE* f = std::fopen(settings_file_name, "w");
  if (f == nullptr) {
    say_cannot_open();
    return;
  }
  write_numeric(f, s);
  std::fclose(f);
}

void write_settings_numeric(const std::string& path) {
  std::FILE* f = std::fopen(path.c_str(), "w");
  if (f == nullptr) {
    say_cannot_open();
    return;
  }
  write_numeric(f, gen_settings);
  std::fclose(f);
}

void set_generation_defaults() {
  gen_code.n = gen_code.N = 29;
  gen_code.k = gen_code.K = 3;
  gen_code.d = gen_code.dreq = 24;
  gen_code.q = 7;
}

void set_generation_defaults_call() { set_generation_defaults(); }

}  // namespace kodra
