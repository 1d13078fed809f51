#include "generation/settings.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/checked_write.h"
#include "core/console.h"
#include "core/field.h"
#include "core/file_checks.h"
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

// The sizes that bound the loops over the weights and limits.
bool header_in_range(const gen_settings_record& s) {
  return s.N >= 1 && s.N <= GEN_MAX_N && s.K >= 1 && s.K <= GEN_MAX_K && s.K <= s.N;
}

bool within(int32_t v, int32_t low, int32_t high) { return v >= low && v <= high; }

// Reads the values of one form from `f` into `s`: the header, then, when its
// sizes are in range, the weights 1..N and the limits 2..K. True when every
// value read is in range.
bool read_values(std::FILE* f, gen_settings_record& s, settings_form form) {
  if (form == settings_form::numeric) {
    for (field_ptr field : kNumericHeader) s.*field = read_int_line(f);
  } else {
    for (const header_line& line : kLabelledHeader) s.*line.field = read_int_line(f);
  }
  if (!header_in_range(s)) return false;
  for (int w = 1; w <= s.N; ++w) s.WEIGHT[w] = read_int_line(f);
  for (int j = 2; j <= s.K; ++j) s.PROPORTIONAL[j] = read_int_line(f);
  return settings_in_range(s);
}

// What the name "settings" holds.
enum class settings_state { missing, accepted, out_of_range, not_a_file };

// Looks at the file `path` without changing it; a reading in `form` lands in
// `s` (over the values `s` holds) when the file is accepted.
settings_state examine(const char* path, gen_settings_record& s, settings_form form) {
  struct stat st {};
  if (::lstat(path, &st) != 0 && errno == ENOENT) return settings_state::missing;
  // Opened without blocking, and only as a regular file: a FIFO, a folder, a
  // device or a link to no file is no settings file.
  std::FILE* f = open_readable_file(path);
  if (f == nullptr) return settings_state::not_a_file;
  gen_settings_record read = s;
  const bool ok = read_values(f, read, form);
  std::fclose(f);
  if (!ok) return settings_state::out_of_range;
  s = read;
  return settings_state::accepted;
}

void say_rejected(const char* path, settings_state state) {
  if (state == settings_state::not_a_file)
    std::printf("\n The file %s is not a regular readable file; the defaults are used\n", path);
  else
    std::printf(
        "\n The settings file holds values out of range (N 1..319, K 1..119 and K <= N, D 1..N,"
        " Q a field up to 64, W div 1..N, ORT 0..1, DD 0..319, LEVof PARALEL 0..119, BF 0..1,"
        " LevBF 0..K, weight flags 0..1, proportional limits 1..320); the defaults are used\n");
}

// Moves a file that was not accepted out of the way, to the first free name
// of path.bad, path.bad1, path.bad2, ... (a link is moved, not the file it
// names), and says so. False when no name could be used: the file then stays
// where it is and is not written.
bool set_aside(const char* path) {
  for (int i = 0; i < 100; ++i) {
    const std::string name = std::string(path) + ".bad" + (i == 0 ? "" : std::to_string(i));
    // Never over an earlier rejected file: the rename refuses an existing name.
    int done = renameat2(AT_FDCWD, path, AT_FDCWD, name.c_str(), RENAME_NOREPLACE);
    if (done != 0 && errno == EINVAL) {
      // A file system without that rename: the name is looked at first.
      struct stat st {};
      if (::lstat(name.c_str(), &st) == 0) continue;
      done = std::rename(path, name.c_str());
    }
    if (done == 0) {
      std::printf(" The file %s is kept as %s\n", path, name.c_str());
      return true;
    }
    if (errno != EEXIST) break;
  }
  std::printf(" The file %s cannot be kept under another name (%s); it is left as it is and"
              " not written\n", path, std::strerror(errno));
  return false;
}

// Writes `s` in `form` to `path`. What is there is replaced only when it is
// a settings file: anything else is set aside first (and nothing is written
// when it cannot be), so a file the user keeps there, or one a link names,
// is never overwritten. A file that cannot be opened gets the message of the
// standard error printer and nothing is written; a failed write ends the
// program (checked_write.h).
void write_settings_file(const char* path, const gen_settings_record& s, settings_form form) {
  gen_settings_record scratch = s;
  settings_state state = examine(path, scratch, settings_form::defaults);
  if (state == settings_state::out_of_range) {
    scratch = s;
    state = examine(path, scratch, settings_form::numeric);
  }
  if (state != settings_state::missing && state != settings_state::accepted) {
    std::printf("\n The file %s is not a settings file\n", path);
    if (!set_aside(path)) return;
  }
  std::string why;
  std::FILE* f = open_output_file(path, "w", why);
  if (f == nullptr) {
    std::fprintf(stderr, "Error while opening settings file.\n: %s\n", why.c_str());
    return;
  }
  write_form(f, s, form);
  checked_close(f, path);
}

// Reads "settings" in `form` over the defaults in `s`. A missing file is
// created from them; a file that is not accepted (a value out of range, not
// a regular readable file) leaves the defaults, is set aside and replaced by
// a new file of the defaults.
void read_or_create(gen_settings_record& s, settings_form form) {
  const gen_settings_record defaults = s;
  const settings_state state = examine(settings_file_name, s, form);
  if (state == settings_state::accepted) return;
  s = defaults;
  if (state != settings_state::missing) {
    say_rejected(settings_file_name, state);
    if (!set_aside(settings_file_name)) return;
  }
  write_settings_file(settings_file_name, s, form);
}

}  // namespace

bool settings_in_range(const gen_settings_record& s) {
  if (!header_in_range(s)) return false;
  if (!within(s.D, 1, s.N) || !field_supported(s.Q) || !within(s.W_div, 1, s.N)) return false;
  if (!within(s.ORT, 0, 1) || !within(s.DD, 0, GEN_MAX_N)) return false;
  if (!within(s.LEVof_PARALEL, 0, GEN_MAX_K) || !within(s.BF, 0, 1) || !within(s.LevBF, 0, s.K))
    return false;
  for (int w = 1; w <= s.N; ++w)
    if (!within(s.WEIGHT[static_cast<std::size_t>(w)], 0, 1)) return false;
  for (int j = 2; j <= s.K; ++j)
    if (!within(s.PROPORTIONAL[static_cast<std::size_t>(j)], 1, GEN_NO_LIMIT)) return false;
  return true;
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
  if (!is_file_name(path)) return;
  write_settings_file(path.c_str(), gen_settings, settings_form::numeric);
  // The word sources may then take generating sets from the allowed weights.
  const int n = std::clamp(gen_settings.N, 0, GEN_MAX_N);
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
