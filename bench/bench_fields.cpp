// Codeword enumeration field by field: words per second over GF(2), GF(3),
// GF(4), GF(5), GF(7), GF(8), GF(9), GF(11), GF(13), GF(16), GF(25), GF(27),
// GF(32), GF(49) and GF(64), each on one seeded random [30,k] code, against
// GAP/GUAVA's WeightDistribution and MinimumDistance on the same code.
//
// Per field (processor time; ours the best of five runs, each repeating the
// call for at least 0.2 s; words are classes of scalar multiples):
//   spectrum  spectrum_count, (q^k - 1)/(q - 1) words (weights item 1);
//   minimum   set 1 in minimum mode at depth k under a threshold no word
//             meets: every class weighed once (the distance search);
//   count     count_codewords_weight up to weight d + 2 over all information
//             sets, with the duplicate test (item 4); words: those the plan
//             lists, from the final depths;
//   save      save_codewords_weight of weight d + 2 exactly (item 5 and the
//             word sources): the same plan, the counted words saved;
//   all       spectrum_save, every class saved (item 2), on the code's first
//             k_all rows (at most 2e6 words).
// GUAVA: WeightDistribution and MinimumDistance in one GAP process per field
// (its own Runtime(), start-up not counted), under a cap; the ratios are
// GUAVA's time over ours for the same result, which is compared.
//
// Run: bench/run_fields.sh (installs gap and gap-guava when missing), or
// kodra_bench_fields. KODRA_GUAVA_CAP sets the cap per GAP process in seconds
// (default 300; 0 skips GAP); KODRA_BENCH_FIELDS=9,27 keeps the fields listed.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "best_rate.h"
#include "core/field.h"
#include "core/infset.h"
#include "core/init.h"
#include "core/shared_state.h"
#include "distance/dist.h"
#include "linalg/infsets.h"
#include "support/codes.h"
#include "support/guava.h"

namespace {

using namespace kodra;
using kodra_test::Rows;

constexpr int kLength = 30;
constexpr double kAllWordsMax = 2e6;

struct field_case {
  int q = 0, k = 0;
  // Filled by the run.
  Rows G;
  int d = -1, k_all = 0;
  double spectrum = 0, minimum = 0, count = 0, save = 0, all = 0;  // words/s
  double spectrum_s = -1, mindist_s = -1;                            // seconds
  std::vector<uint64_t> A;                                           // true counts
  double guava_wd = -1, guava_md = -1;
  int guava_d = -1;
  std::vector<uint64_t> guava_A;
};

// Dimensions with q^k between 6e6 and 7e7 (GUAVA lists all q^k messages).
std::vector<field_case> all_cases() {
  const int qk[][2] = {{2, 24}, {3, 16}, {4, 12}, {5, 11}, {7, 9},  {8, 8},  {9, 8},  {11, 7},
                       {13, 7}, {16, 6}, {25, 5}, {27, 5}, {32, 5}, {49, 4}, {64, 4}};
  std::vector<field_case> v;
  for (const auto& x : qk) {
    field_case c;
    c.q = x[0];
    c.k = x[1];
    v.push_back(c);
  }
  return v;
}

// [I | R], R uniform from std::mt19937(seed): dimension exactly k.
Rows seeded_code(int q, int k) {
  std::mt19937 rng(static_cast<uint32_t>(1000 * q + k));
  const Rows R = kodra_test::uniform_rows(k, kLength - k, q, rng);
  Rows G(static_cast<std::size_t>(k), std::vector<int>(kLength, 0));
  for (int r = 0; r < k; ++r) {
    G[r][r] = 1;
    for (int j = 0; j < kLength - k; ++j) G[r][k + j] = R[r][j];
  }
  return G;
}

double classes(int q, int k) { return (std::pow(static_cast<double>(q), k) - 1) / (q - 1); }

// Words a set of rank r at depth t lists: sum over i = 1..t of C(r, i) (q-1)^(i-1),
// and with e outer rows q^e times that plus the q^e - 1 outer words.
double set_words(int q, int r, int t, int e) {
  double inner = 0, c = 1;
  for (int i = 1; i <= t && i <= r; ++i) {
    c = c * (r - i + 1) / i;
    inner += c * std::pow(q - 1, i - 1);
  }
  const double outer = std::pow(static_cast<double>(q), e);
  return outer * inner + outer - 1;
}

// The words the last planned enumeration listed, from the depths it left.
double planned_words(int q) {
  double total = 0;
  for (int s = 1; s <= infsettv.b; ++s)
    if (infsettv.lcv[s] > 0) total += set_words(q, infsettv.k[s], infsettv.lcv[s], infsettv.k[1] - infsettv.k[s]);
  return total;
}

// Best words per second of five runs, each repeating call() for 0.2 s.
template <class F>
double words_per_second(double words, F call) {
  return kodra_bench::best_rate(words, call, 5);
}

void use_field(int q) {
  set_field(q);
  word_packing = q <= 4 ? 1 : 0;
}

void measure_ours(field_case& c) {
  use_field(c.q);
  c.G = seeded_code(c.q, c.k);
  const qmat code = kodra_test::code_from_rows(c.G, c.q);
  const double words = classes(c.q, c.k);

  c.spectrum = words_per_second(words, [&] { spectrum_count(code); });
  c.spectrum_s = words / c.spectrum;
  c.A = kodra_test::true_counts({infsettv.Aspec.begin(), infsettv.Aspec.begin() + kLength + 1}, c.q);

  // Minimum mode over set 1 = the whole code at depth k, threshold -1.
  c.minimum = words_per_second(words, [&] {
    infsettv.savewords = 0;
    rank_and_first_infset(code);
    infsettv.countmode = 0;
    infsettv.found = 0;
    infsettv.stopw = -1;
    infsettv.minwt = kLength;
    enum_inner_by_field(1, 1, 1);
  });

  const double md = words_per_second(1, [&] { c.d = mindist(code); });
  c.mindist_s = 1 / md;

  const int w = std::min(kLength, c.d + 2);
  count_codewords_weight(code, w, 0);
  const double listed = planned_words(c.q);
  c.count = words_per_second(listed, [&] { count_codewords_weight(code, w, 0); });
  c.save = words_per_second(listed, [&] { save_codewords_weight(code, w, 1, 0); });

  c.k_all = c.k;
  while (c.k_all > 1 && classes(c.q, c.k_all) > kAllWordsMax) --c.k_all;
  const Rows first(c.G.begin(), c.G.begin() + c.k_all);
  const qmat sub = kodra_test::code_from_rows(first, c.q);
  c.all = words_per_second(classes(c.q, c.k_all), [&] { spectrum_save(sub); });
}

// ---- GAP/GUAVA ----

// WeightDistribution and MinimumDistance of the case's code in one GAP
// process, each timed by GAP's Runtime(); nothing when GAP did not finish
// within the cap.
void run_guava(field_case& c, int cap) {
  std::ostringstream script;
  script << "SizeScreen([4096, 24]);;\nLoadPackage(\"guava\");;\n"
         << kodra_test::gap_field_elements(c.q) << kodra_test::gap_matrix(c.G)
         << "C := GeneratorMatCode(M, GF(" << c.q << "));;\n"
         << "t := Runtime();; w := WeightDistribution(C);; t := Runtime() - t;;\n"
         << "Print(\"WD \", t, \"\\n\");\n"
         << "for i in [1..Length(w)] do Print(\"W \", i - 1, \" \", w[i], \"\\n\"); od;\n"
         << "C := GeneratorMatCode(M, GF(" << c.q << "));;\n"
         << "t := Runtime();; d := MinimumDistance(C);; t := Runtime() - t;;\n"
         << "Print(\"MD \", d, \" \", t, \"\\n\");\n";
  std::istringstream out(kodra_test::run_gap(script.str(), cap));
  std::string line;
  while (std::getline(out, line)) {
    std::istringstream s(line);
    std::string tag;
    s >> tag;
    double ms = 0;
    if (tag == "WD" && s >> ms) {
      c.guava_wd = ms / 1000;
    } else if (tag == "W") {
      std::size_t w = 0;
      uint64_t a = 0;
      if (s >> w >> a) {
        if (c.guava_A.size() <= w) c.guava_A.resize(w + 1, 0);
        c.guava_A[w] = a;
      }
    } else if (tag == "MD" && s >> c.guava_d >> ms) {
      c.guava_md = ms / 1000;
    }
  }
}

std::vector<int> chosen_fields() {
  std::vector<int> v;
  if (const char* only = std::getenv("KODRA_BENCH_FIELDS")) {
    std::istringstream s(only);
    std::string item;
    while (std::getline(s, item, ',')) v.push_back(std::atoi(item.c_str()));
  }
  return v;
}

std::string ratio_text(double guava, double ours, bool same) {
  if (guava < 0) return "-";
  if (!same) return "DIFFERS";
  char b[32];
  std::snprintf(b, sizeof b, "%.1f", guava / std::max(ours, 1e-9));
  return b;
}

}  // namespace

int main() {
  init_globals();
  const char* cap_text = std::getenv("KODRA_GUAVA_CAP");
  const int cap = cap_text ? std::atoi(cap_text) : 300;
  const bool gap = cap > 0 && kodra_test::guava_installed();
  const std::vector<int> only = chosen_fields();
  std::vector<field_case> cases;
  for (field_case& c : all_cases())
    if (only.empty() || std::find(only.begin(), only.end(), c.q) != only.end()) cases.push_back(c);

  // The field tables print a listing whenever an extension field is built;
  // standard output is closed to it while the cases run.
  std::fflush(stdout);
  const int console = dup(1);
  const int null = open("/dev/null", O_WRONLY);
  dup2(null, 1);
  for (field_case& c : cases) {
    measure_ours(c);
    if (gap) run_guava(c, cap);
    std::fprintf(stderr, "GF(%d): d = %d\n", c.q, c.d);
  }
  std::fflush(stdout);
  dup2(console, 1);
  close(null);
  close(console);

  std::printf("\nWords per second on a random [%d,k] code per field (processor time, best of 5)\n", kLength);
  std::printf("%-7s %3s %3s %11s %11s %11s %11s %11s %6s\n", "field", "k", "d", "spectrum", "minimum", "count",
              "save", "all", "k_all");
  double gf8 = 0;
  for (const field_case& c : cases)
    if (c.q == 8) gf8 = c.spectrum;
  for (const field_case& c : cases)
    std::printf("GF(%-2d) %3d %3d %11.3e %11.3e %11.3e %11.3e %11.3e %6d\n", c.q, c.k, c.d, c.spectrum, c.minimum,
                c.count, c.save, c.all, c.k_all);
  if (gf8 > 0) {
    std::printf("\nSpectrum words per second over GF(8)'s:\n");
    for (const field_case& c : cases) std::printf("GF(%d) %.2f  ", c.q, c.spectrum / gf8);
    std::printf("\n");
  }

  std::printf("\nAgainst GAP/GUAVA on the same codes (processor seconds)\n");
  std::printf("%-7s %10s %10s %10s   %10s %10s %10s\n", "field", "spectrum", "GUAVA WD", "WD/ours", "mindist",
              "GUAVA MD", "MD/ours");
  for (const field_case& c : cases) {
    const bool same_A = c.guava_A == c.A;
    const bool same_d = c.guava_d == c.d;
    std::printf("GF(%-2d) %10.4f %10.3f %10s   %10.5f %10.3f %10s\n", c.q, c.spectrum_s, c.guava_wd,
                ratio_text(c.guava_wd, c.spectrum_s, same_A).c_str(), c.mindist_s, c.guava_md,
                ratio_text(c.guava_md, c.mindist_s, same_d).c_str());
  }
  if (!gap) std::printf("(GAP not run: GAP with GUAVA not installed, or KODRA_GUAVA_CAP=0)\n");
  else std::printf("(-: GUAVA did not finish within %d s)\n", cap);
  return 0;
}
