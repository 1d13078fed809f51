// Speed of the codeword enumeration and of the minimum-distance driver.
//
// 1. Words enumerated per second: set 1 of a seeded random code enumerated in
//    minimum mode to a fixed depth (no word can stop it), beside a plain
//    loop that only weighs the same rows one after the other (the same
//    hardware population count; for byte rows a count of non-zero bytes).
// 2. Words counted per second by the full spectrum count (every codeword
//    counted by weight, nothing saved), beside the same plain loop.
// 3. Minimum distance of seeded random codes, our processor time against
//    GAP/GUAVA's MinimumDistance on the same generator matrices (one GAP
//    process per code, under a time cap). GUAVA lists all q^k combinations
//    of the rows, so for codes it cannot finish its time is also estimated
//    from the subcode of the first k' rows (its cost grows as q^k).
//
// Run: bench/run_distance.sh (installs gap and gap-guava when missing), or
// kodra_bench_distance [Google Benchmark flags]. KODRA_GUAVA_CAP sets the cap
// in seconds (default 120); KODRA_GUAVA_CAP=0 skips GAP. KODRA_BENCH_ONLY=text
// keeps the distance cases whose name contains the text.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "best_rate.h"
#include "core/clock.h"
#include "core/field.h"
#include "core/infset.h"
#include "core/init.h"
#include "core/shared_state.h"
#include "distance/dist.h"
#include "distance/kernel_target.h"
#include "linalg/infsets.h"
#include "support/gf_linear.h"

#include <emmintrin.h>

namespace {

using namespace kodra;
using kodra_test::Rows;

struct throughput_case {
  std::string name;
  int q, n, k, depth;
};

const std::vector<throughput_case>& throughput_cases() {
  static const std::vector<throughput_case> v = {
      {"GF(2) n=64 k=32 t=6", 2, 64, 32, 6},    {"GF(2) n=128 k=64 t=5", 2, 128, 64, 5},
      {"GF(2) n=150 k=75 t=5", 2, 150, 75, 5},
      {"GF(2) n=256 k=128 t=4", 2, 256, 128, 4}, {"GF(3) n=80 k=40 t=5", 3, 80, 40, 5},
      {"GF(4) n=60 k=30 t=5", 4, 60, 30, 5},    {"GF(7) n=40 k=20 t=4 bytes", 7, 40, 20, 4},
  };
  return v;
}

// Words listed by a full set of rank k at depth t: sum C(k, i) (q-1)^(i-1).
double words_listed(int q, int k, int t) {
  double total = 0, c = 1;
  for (int i = 1; i <= t; ++i) {
    c = c * (k - i + 1) / i;
    total += c * std::pow(q - 1, i - 1);
  }
  return total;
}

// Sets up the code's information sets; set 1 will be enumerated.
void prepare(int q, int n, int k, uint32_t seed) {
  init_globals();
  set_field(q);
  word_packing = q <= 4 ? 1 : 0;
  const Rows g0 = kodra_test::random_rows(k, n, q, k, {}, seed);
  static qmat g;
  kodra_test::load_rows(g, g0, q);
  infsettv.savewords = 0;
  disjoint_infsets(g);
}

// Set 1 to depth t in minimum mode with a threshold no word meets.
void enumerate_once(const throughput_case& c) {
  infsettv.countmode = 0;
  infsettv.found = 0;
  infsettv.stopw = -1;
  infsettv.minwt = c.n;
  for (int j = 1; j <= infsettv.b; ++j) infsettv.lcv[j] = 0;
  infsettv.lcv[1] = c.depth;
  enum_infset(1);
  benchmark::DoNotOptimize(infsettv.minwt);
}

void bm_enumerate(benchmark::State& state, int i) {
  const throughput_case& c = throughput_cases()[i];
  prepare(c.q, c.n, c.k, 1000 + i);
  for (auto _ : state) enumerate_once(c);
  const double words = words_listed(c.q, c.k, c.depth);
  state.counters["words/s"] = benchmark::Counter(words * state.iterations(), benchmark::Counter::kIsRate);
  state.counters["minwt"] = infsettv.minwt;
}

// The rows of set 1, contiguous, weighed one after the other.
struct plain_rows {
  int w = 0, k = 0;
  std::vector<uint64_t> a, b;
  std::vector<uint8_t> bytes;
};

template <int Q, int W>
KODRA_KERNEL uint64_t weigh_packed(const plain_rows& p, int passes) {
  uint64_t total = 0;
  for (int t = 0; t < passes; ++t) {
    for (int r = 0; r < p.k; ++r) {
      const uint64_t* a = p.a.data() + static_cast<std::size_t>(r) * W;
      const uint64_t* b = p.b.data() + static_cast<std::size_t>(r) * W;
      int v = 0;
#pragma GCC unroll 4
      for (int j = 0; j < W; ++j)
        v += __builtin_popcountll(Q == 2 ? a[j] : Q == 3 ? (a[j] ^ b[j]) : (a[j] | b[j]));
      total += static_cast<uint64_t>(v);
    }
    benchmark::ClobberMemory();
  }
  return total;
}

// Non-zero bytes of rows of 16-byte blocks (zero past the last entry).
template <int NB>
KODRA_KERNEL uint64_t weigh_bytes(const plain_rows& p, int passes) {
  uint64_t total = 0;
  for (int t = 0; t < passes; ++t) {
    for (int r = 0; r < p.k; ++r) {
      const uint8_t* row = p.bytes.data() + static_cast<std::size_t>(r) * NB * 16;
      int v = 0;
#pragma GCC unroll 4
      for (int j = 0; j < NB; ++j) {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + 16 * j));
        v += 16 - __builtin_popcount(static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(x, _mm_setzero_si128()))));
      }
      total += static_cast<uint64_t>(v);
    }
    benchmark::ClobberMemory();
  }
  return total;
}

template <int Q>
uint64_t weigh_packed_any(const plain_rows& p, int passes) {
  switch (p.w) {
    case 1: return weigh_packed<Q, 1>(p, passes);
    case 2: return weigh_packed<Q, 2>(p, passes);
    case 3: return weigh_packed<Q, 3>(p, passes);
    default: return weigh_packed<Q, 4>(p, passes);
  }
}

uint64_t weigh_rows(const plain_rows& p, int q, int passes) {
  if (q == 2) return weigh_packed_any<2>(p, passes);
  if (q == 3) return weigh_packed_any<3>(p, passes);
  if (q == 4) return weigh_packed_any<4>(p, passes);
  return p.w == 1 ? weigh_bytes<1>(p, passes) : p.w == 2 ? weigh_bytes<2>(p, passes)
         : p.w == 3 ? weigh_bytes<3>(p, passes) : weigh_bytes<4>(p, passes);
}

plain_rows rows_of_set_one(const throughput_case& c) {
  plain_rows p;
  p.k = c.k;
  if (c.q <= 4) {
    p.w = mataw(1).n;
    for (int r = 1; r <= c.k; ++r)
      for (int j = 1; j <= p.w; ++j) {
        p.a.push_back(mataw(1).a[r][j]);
        p.b.push_back(mataw(1).b[r][j]);
      }
  } else {
    p.w = (c.n + 15) / 16;
    for (int r = 1; r <= c.k; ++r)
      for (int j = 1; j <= 16 * p.w; ++j) p.bytes.push_back(j <= c.n ? mata(1).a[r][j] : 0);
  }
  return p;
}

void bm_popcount_loop(benchmark::State& state, int i) {
  const throughput_case& c = throughput_cases()[i];
  prepare(c.q, c.n, c.k, 1000 + i);
  const plain_rows p = rows_of_set_one(c);
  const int passes = 1000;
  for (auto _ : state) {
    const uint64_t t = weigh_rows(p, c.q, passes);
    benchmark::DoNotOptimize(t);
  }
  state.counters["words/s"] =
      benchmark::Counter(static_cast<double>(c.k) * passes * state.iterations(), benchmark::Counter::kIsRate);
}

// Best of five processor-timed runs of at least 0.2 s each: words per second
// of the enumeration and of the plain loop, side by side.
template <class F>
double best_rate(double words_per_call, F call) {
  return kodra_bench::best_rate(words_per_call, call, 5);
}

// Words per second of the plain loop over the rows of set 1 (prepared).
double plain_rate(const throughput_case& c) {
  const plain_rows p = rows_of_set_one(c);
  return best_rate(static_cast<double>(c.k) * 1000, [&] { benchmark::DoNotOptimize(weigh_rows(p, c.q, 1000)); });
}

void print_rate_row(const throughput_case& c, double ours, double plain) {
  std::printf("%-28s %14.3e %14.3e %8.2f\n", c.name.c_str(), ours, plain, ours / plain);
  std::fflush(stdout);
}

void print_throughput_table() {
  std::printf("\nWords per second (processor time, best of 5)\n");
  std::printf("%-28s %14s %14s %8s\n", "case", "enumeration", "plain loop", "ratio");
  for (std::size_t i = 0; i < throughput_cases().size(); ++i) {
    const throughput_case& c = throughput_cases()[i];
    prepare(c.q, c.n, c.k, 1000 + static_cast<uint32_t>(i));
    const double ours = best_rate(words_listed(c.q, c.k, c.depth), [&] { enumerate_once(c); });
    print_rate_row(c, ours, plain_rate(c));
  }
}

// ---- Spectrum count ----

// Every word of the code is counted: (q^k - 1) / (q - 1) words per call.
const std::vector<throughput_case>& count_cases() {
  static const std::vector<throughput_case> v = {
      {"GF(2) n=64 k=26", 2, 64, 26, 0},    {"GF(2) n=128 k=26", 2, 128, 26, 0},
      {"GF(2) n=256 k=24", 2, 256, 24, 0},  {"GF(3) n=60 k=16", 3, 60, 16, 0},
      {"GF(4) n=40 k=13", 4, 40, 13, 0},    {"GF(7) n=40 k=10 bytes", 7, 40, 10, 0},
  };
  return v;
}

void print_count_table() {
  std::printf("\nSpectrum count, words per second (processor time, best of 5)\n");
  std::printf("%-28s %14s %14s %8s\n", "case", "count", "plain loop", "ratio");
  for (std::size_t i = 0; i < count_cases().size(); ++i) {
    const throughput_case& c = count_cases()[i];
    prepare(c.q, c.n, c.k, 2000 + static_cast<uint32_t>(i));
    const double plain = plain_rate(c);
    qmat g;
    kodra_test::load_rows(g, kodra_test::random_rows(c.k, c.n, c.q, c.k, {}, 2000 + static_cast<uint32_t>(i)), c.q);
    const double words = (std::pow(static_cast<double>(c.q), c.k) - 1) / (c.q - 1);
    print_rate_row(c, best_rate(words, [&] { spectrum_count(g); }), plain);
  }
}

// ---- Minimum distance against GUAVA ----

struct distance_case {
  std::string name;
  int q, n, k;
  uint32_t seed;
  int d = -1;
  double ours = -1;  // best processor time of three runs, seconds
  int guava_d = -1;
  double guava = -1;        // GUAVA's time (its own Runtime()), -1 when capped
  double guava_sub = -1;    // time on the subcode of the first sub_k rows
  int sub_k = 0;
  double guava_estimate = -1;
};

std::vector<distance_case>& distance_cases() {
  static std::vector<distance_case> v = {
      {"GF(2) [150,75]", 2, 150, 75, 151},  {"GF(3) [80,40]", 3, 80, 40, 81},
      {"GF(4) [60,30]", 4, 60, 30, 61},     {"GF(7) [40,20]", 7, 40, 20, 41},
      {"GF(2) [48,24]", 2, 48, 24, 49},     {"GF(3) [30,15]", 3, 30, 15, 31},
      {"GF(4) [24,12]", 4, 24, 12, 25},     {"GF(7) [16,8]", 7, 16, 8, 17},
  };
  return v;
}

Rows case_rows(const distance_case& c) { return kodra_test::random_rows(c.k, c.n, c.q, c.k, {}, c.seed); }

// Best of three runs; a run repeats the call until 0.2 s have passed and
// counts the time per call.
void measure_ours(distance_case& c) {
  init_globals();
  set_field(c.q);
  word_packing = c.q <= 4 ? 1 : 0;
  qmat g;
  kodra_test::load_rows(g, case_rows(c), c.q);
  for (int run = 0; run < 3; ++run) {
    int calls = 0;
    const double t0 = cpu_seconds();
    double t = 0;
    do {
      c.d = mindist(g);
      ++calls;
      t = cpu_seconds() - t0;
    } while (t < 0.2);
    const double per_call = t / calls;
    if (c.ours < 0 || per_call < c.ours) c.ours = per_call;
    if (t > 20) break;  // one run is enough for the long ones
  }
}

std::string gap_element(int q, int e) {
  if (e == 0) return "0*Z(" + std::to_string(q) + ")";
  if (q == 4) return e == 1 ? "Z(4)^0" : e == 2 ? "Z(4)" : "Z(4)^2";
  return std::to_string(e) + "*Z(" + std::to_string(q) + ")^0";
}

// One GAP run of MinimumDistance on the first `rows` rows; false on time-out.
bool run_guava(const distance_case& c, int rows, int cap, int& d, double& seconds) {
  const std::string dir =
      (std::filesystem::temp_directory_path() / ("kodra_bench_distance_" + std::to_string(getpid()))).string();
  std::filesystem::create_directories(dir);
  const std::string script = dir + "/code.g", out = dir + "/out.txt";
  {
    std::ofstream f(script);
    const Rows g = case_rows(c);
    f << "LoadPackage(\"guava\");;\nG := [";
    for (int r = 0; r < rows; ++r) {
      f << (r ? ",\n[" : "[");
      for (int j = 0; j < c.n; ++j) f << (j ? "," : "") << gap_element(c.q, g[r][j]);
      f << "]";
    }
    f << "];;\nC := GeneratorMatCode(G, GF(" << c.q << "));;\nt := Runtime();;\n"
      << "d := MinimumDistance(C);;\nPrint(\"RESULT \", d, \" \", Runtime() - t, \"\\n\");\nQUIT;\n";
  }
  const std::string cmd = "timeout -s KILL " + std::to_string(cap) + " gap -q -o 4g '" + script + "' > '" + out +
                          "' 2>&1 < /dev/null";
  const int rc = std::system(cmd.c_str());
  std::ifstream in(out);
  std::string line;
  bool ok = false;
  while (std::getline(in, line)) {
    std::istringstream s(line);
    std::string tag;
    double ms = 0;
    if (s >> tag && tag == "RESULT" && s >> d >> ms) {
      seconds = ms / 1000.0;
      ok = true;
    }
  }
  std::filesystem::remove_all(dir);
  return ok && rc == 0;
}

// The subcode dimension whose full listing GUAVA finishes in a few seconds.
int subcode_rows(int q, int k) {
  int r = 1;
  while (r < k && std::pow(q, r + 1) <= 1.5e8) ++r;
  return r;
}

void measure_guava(distance_case& c, int cap) {
  if (run_guava(c, c.k, cap, c.guava_d, c.guava)) return;
  c.guava = -1;
  c.sub_k = subcode_rows(c.q, c.k);
  int d = 0;
  if (run_guava(c, c.sub_k, cap, d, c.guava_sub))
    c.guava_estimate = c.guava_sub * (std::pow(c.q, c.k) - 1) / (std::pow(c.q, c.sub_k) - 1);
}

void print_distance_table(bool gap, int cap) {
  std::printf("\nMinimum distance, processor seconds (ours: best of up to 3 runs, each repeated for 0.2 s)\n");
  std::printf("%-16s %4s %10s %12s %14s %14s\n", "code", "d", "ours", "GUAVA", "GUAVA/ours", "GUAVA est.");
  for (const distance_case& c : distance_cases()) {
    if (c.ours < 0) continue;  // left out by KODRA_BENCH_ONLY
    char guava[40] = "-", ratio[40] = "-", estimate[64] = "-";
    if (gap && c.guava >= 0) {
      std::snprintf(guava, sizeof guava, "%.3f", c.guava);
      std::snprintf(ratio, sizeof ratio, "%.1f", c.guava / std::max(c.ours, 1e-6));
      if (c.guava_d != c.d) std::snprintf(ratio, sizeof ratio, "d=%d DIFFERS", c.guava_d);
    } else if (gap) {
      std::snprintf(guava, sizeof guava, "> %d", cap);
      std::snprintf(ratio, sizeof ratio, "> %.0f", cap / std::max(c.ours, 1e-6));
      if (c.guava_estimate > 0)
        std::snprintf(estimate, sizeof estimate, "%.3g s (%.2g x)", c.guava_estimate,
                      c.guava_estimate / std::max(c.ours, 1e-6));
    }
    std::printf("%-16s %4d %10.4g %12s %14s %14s\n", c.name.c_str(), c.d, c.ours, guava, ratio, estimate);
  }
  std::printf("GUAVA est.: time of the subcode of the first k' rows (k' with q^k' <= 1.5e8) times (q^k - 1)/(q^k' - 1).\n");
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  for (std::size_t i = 0; i < throughput_cases().size(); ++i) {
    benchmark::RegisterBenchmark(("enumerate/" + throughput_cases()[i].name).c_str(), bm_enumerate, static_cast<int>(i))
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("popcount loop/" + throughput_cases()[i].name).c_str(), bm_popcount_loop,
                                 static_cast<int>(i))
        ->Unit(benchmark::kMillisecond);
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  print_throughput_table();
  print_count_table();

  const char* cap_text = std::getenv("KODRA_GUAVA_CAP");
  const int cap = cap_text ? std::atoi(cap_text) : 120;
  const bool gap = cap > 0 && std::system("command -v gap > /dev/null 2>&1") == 0;
  if (!gap) std::printf("\nGAP not run (not installed, or KODRA_GUAVA_CAP=0)\n");
  const char* only = std::getenv("KODRA_BENCH_ONLY");
  for (distance_case& c : distance_cases()) {
    if (only && c.name.find(only) == std::string::npos) continue;
    measure_ours(c);
    if (gap) measure_guava(c, cap);
    std::fprintf(stderr, "%s: d=%d ours %.3fs guava %.3fs\n", c.name.c_str(), c.d, c.ours, c.guava);
  }
  print_distance_table(gap, cap);
  return 0;
}
