// Weight spectra: full enumeration (spectrum_count) against GAP/GUAVA's
// WeightDistribution on the same seeded random codes, and enumeration against
// the fast transform for binary codes of dimension 20..27.
//
// Every figure is processor time: ours from cpu_seconds() around the call,
// GAP's from its own Runtime() around WeightDistribution (GAP's start-up and
// package loading are not counted). Each spectrum is compared with the other
// method's before its time is reported.
//
// Run: bench/run_spectra.sh (installs gap and gap-guava when missing), or
// kodra_bench_spectra [Google Benchmark flags]. Case names carry no regex
// characters, so that a filter picks one code:
//   --benchmark_filter=enumeration/binary_64_32 --benchmark_repetitions=3
// Our time is the least over the repetitions. GAP runs only on the codes
// whose enumeration ran; KODRA_GUAVA_CAP=0 skips it.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "core/clock.h"
#include "core/field.h"
#include "core/infset.h"
#include "core/init.h"
#include "core/shared_state.h"
#include "distance/spectrum.h"
#include "distance/transform.h"
#include "support/codes.h"

namespace {

using kodra_test::Rows;

// One row of the GAP comparison. bm_enumeration fills ours and ours_cpu, run_gap() fills gap and
// gap_cpu, and main compares the two count vectors. A case that the benchmark filter leaves out
// keeps its negative time, which run_gap() and main take as the sign to skip it.
struct bench_code {
  std::string name, tag;  // tag: the case name, without brackets
  int n, k, q;
  Rows G;
  std::vector<uint64_t> ours;  // true counts A_0..A_n
  double ours_cpu = -1, gap_cpu = -1;
  std::vector<uint64_t> gap;
};

// [I | R] with R uniform from std::mt19937(seed): dimension exactly k.
Rows seeded_code(int n, int k, int q, uint32_t seed) {
  std::mt19937 rng(seed);
  Rows R = kodra_test::uniform_rows(k, n - k, q, rng);
  Rows G(static_cast<std::size_t>(k), std::vector<int>(static_cast<std::size_t>(n), 0));
  for (int r = 0; r < k; ++r) {
    G[r][r] = 1;
    // R fills the columns after the identity block; for [64,32] these are columns 32 to 63,
    // counted from 0.
    for (int j = 0; j < n - k; ++j) G[r][k + j] = R[r][j];
  }
  return G;
}

// The table is built on the first call, which main makes after init_globals(), and its size does
// not change afterwards. A position in it identifies the code everywhere: in the registered cases,
// in the GAP script and in the lines GAP prints back.
std::vector<bench_code>& gap_codes() {
  static std::vector<bench_code> c = {
      {"binary [64,32]", "binary_64_32", 64, 32, 2, seeded_code(64, 32, 2, 6432), {}, -1, -1, {}},
      {"binary [100,30]", "binary_100_30", 100, 30, 2, seeded_code(100, 30, 2, 10030), {}, -1, -1, {}},
      {"binary [256,30]", "binary_256_30", 256, 30, 2, seeded_code(256, 30, 2, 25630), {}, -1, -1, {}},
      {"ternary [60,20]", "ternary_60_20", 60, 20, 3, seeded_code(60, 20, 3, 6020), {}, -1, -1, {}},
      {"GF(4) [40,15]", "gf4_40_15", 40, 15, 4, seeded_code(40, 15, 4, 4015), {}, -1, -1, {}},
  };
  return c;
}

// One binary code timed by both methods. Each time is written by its own benchmark case, and agree
// is set only by the transform case.
struct race {
  int n, k;
  kodra::qmat code;
  double enum_cpu = -1, transform_cpu = -1;
  bool agree = false;
};

std::vector<race>& races() {
  static std::vector<race> r = [] {
    std::vector<race> v;
    for (int n : {64, 256})
      for (int k = 20; k <= 27; ++k) {
        // The seed 1000 * n + k differs for each pair, as k stays below 1000: [64,20] uses 64020
        // and [256,27] uses 256027.
        race x{n, k, kodra_test::code_from_rows(seeded_code(n, k, 2, static_cast<uint32_t>(1000 * n + k)), 2)};
        v.push_back(std::move(x));
      }
    return v;
  }();
  return r;
}

// Turns counts of scalar classes into counts of codewords. Each class of a non-zero word holds q -
// 1 words of equal weight, so over GF(3) a count of 5 becomes 10. The zero word stands alone, so
// entry 0 is set to 1 whatever cls holds there. cls must not be empty.
std::vector<uint64_t> class_counts_to_true(const std::vector<uint64_t>& cls, int q) {
  std::vector<uint64_t> a(cls);
  for (std::size_t w = 1; w < a.size(); ++w) a[w] *= static_cast<uint64_t>(q - 1);
  a[0] = 1;
  return a;
}

// One enumeration of every codeword, bit-sliced for q <= 4.
double enumerate(const kodra::qmat& code) {
  // The field and the packing mode are shared state that has to match this code before the count
  // starts. Both are set before the clock is read, so their cost is not timed. The counts stay in
  // infsettv.Aspec for the caller to copy before another enumeration.
  kodra::set_field(code.q);
  kodra::word_packing = code.q <= 4;
  const double t0 = kodra::cpu_seconds();
  kodra::spectrum_count(code);
  return kodra::cpu_seconds() - t0;
}

void bm_enumeration(benchmark::State& state, std::size_t i) {
  bench_code& c = gap_codes()[i];
  kodra::qmat code = kodra_test::code_from_rows(c.G, c.q);
  for (auto _ : state) {
    const double t = enumerate(code);
    // A negative value means no time yet. The table outlives a single call, so the minimum runs
    // over all repetitions: 2.1, 1.9 and 2.0 seconds leave 1.9.
    if (c.ours_cpu < 0 || t < c.ours_cpu) c.ours_cpu = t;
    state.SetIterationTime(t);
  }
  // The n + 1 entries for weights 0 to n are copied out of the shared array, which later cases
  // write again.
  c.ours = class_counts_to_true(
      std::vector<uint64_t>(kodra::infsettv.Aspec.begin(), kodra::infsettv.Aspec.begin() + c.n + 1), c.q);
}

void bm_race_enumeration(benchmark::State& state, std::size_t i) {
  race& r = races()[i];
  for (auto _ : state) {
    const double t = enumerate(r.code);
    if (r.enum_cpu < 0 || t < r.enum_cpu) r.enum_cpu = t;
    state.SetIterationTime(t);
  }
}

void bm_race_transform(benchmark::State& state, std::size_t i) {
  race& r = races()[i];
  // The enumeration's counts, for the agreement check.
  enumerate(r.code);
  // The enumeration just made is not timed and leaves enum_cpu alone. Selecting only the transform
  // case therefore still sets agree, but main prints no row for it.
  const std::vector<uint64_t> by_enum(kodra::infsettv.Aspec.begin(), kodra::infsettv.Aspec.begin() + r.n + 1);
  for (auto _ : state) {
    const double t0 = kodra::cpu_seconds();
    const bool ok = kodra::spectrum_by_transform(r.code);
    const double t = kodra::cpu_seconds() - t0;
    if (r.transform_cpu < 0 || t < r.transform_cpu) r.transform_cpu = t;
    state.SetIterationTime(t);
    if (!ok) state.SkipWithError("transform refused the code");
  }
  std::vector<uint64_t> by_transform(kodra::infsettv.Bspec.begin(), kodra::infsettv.Bspec.begin() + r.n + 1);
  r.agree = by_transform == by_enum;
}

// GAP/GUAVA on every code of gap_codes() that we enumerated, in one GAP process.
bool run_gap() {
  const char* cap = std::getenv("KODRA_GUAVA_CAP");
  // An unset variable lets GAP run. Text that atoi cannot read as a number gives 0 and skips GAP
  // as well.
  if (cap != nullptr && std::atoi(cap) == 0) return false;
  if (std::system("command -v gap > /dev/null 2>&1") != 0) return false;
  // The process id keeps the folders of simultaneous runs apart.
  const std::string dir = std::filesystem::temp_directory_path() / ("kodra_bench_gap_" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  const std::string script = dir + "/spectra.g", out = dir + "/out.txt";
  {
    // The enclosing block closes this stream, so the script is completely written before GAP
    // starts.
    std::ofstream g(script);
    // The wide screen setting keeps GAP from breaking its output lines, which are parsed one at a
    // time below.
    g << "SizeScreen([4096, 24]);;\nok := LoadPackage(\"guava\");;\nif ok <> true then Print(\"NOGUAVA\\n\"); fi;\n";
    for (std::size_t i = 0; i < gap_codes().size(); ++i) {
      const bench_code& c = gap_codes()[i];
      if (c.ours_cpu < 0) continue;
      // Element e of the system's numbering as a GAP field element: primes
      // e * Z(q)^0; GF(4): 2 = w = Z(4), 3 = w^2.
      g << "e := " << (c.q == 4 ? "[0*Z(4), Z(4)^0, Z(4), Z(4)^2]" : "List([0.." + std::to_string(c.q - 1) +
                                                                          "], x -> x * Z(" + std::to_string(c.q) +
                                                                          ")^0)")
        << ";;\nM := [";
      for (std::size_t r = 0; r < c.G.size(); ++r) {
        g << (r ? "," : "") << "[";
        for (std::size_t j = 0; j < c.G[r].size(); ++j) g << (j ? "," : "") << c.G[r][j];
        g << "]";
      }
      // GAP lists start at 1, hence e[x + 1]: over GF(4) entry 3 picks e[4], which is Z(4)^2. The
      // index i is printed on every RESULT and W line so that the parser can find the code again.
      g << "];;\nM := ImmutableMatrix(GF(" << c.q << "), List(M, r -> List(r, x -> e[x + 1])));;\n"
        << "C := GeneratorMatCode(M, GF(" << c.q << "));;\n"
        << "t := Runtime();; w := WeightDistribution(C);; t := Runtime() - t;;\n"
        << "Print(\"RESULT " << i << " \", t, \"\\n\");\n"
        << "for i in [1..Length(w)] do Print(\"W " << i << " \", i - 1, \" \", w[i], \"\\n\"); od;\n";
    }
    g << "QUIT;\n";
  }
  // Input from /dev/null keeps GAP from waiting at a prompt after an error. Error output goes to
  // the same file, where lines without a known tag are ignored.
  const std::string cmd = "gap -q -o 8g '" + script + "' > '" + out + "' 2>&1 < /dev/null";
  const int rc = std::system(cmd.c_str());
  std::ifstream in(out);
  std::string line;
  bool any = false;
  while (std::getline(in, line)) {
    std::istringstream s(line);
    std::string tag;
    s >> tag;
    std::size_t i;
    if (tag == "RESULT" && s >> i && i < gap_codes().size()) {
      double ms;
      s >> ms;
      // Runtime() counts milliseconds, so 1500 is stored as 1.5 seconds.
      gap_codes()[i].gap_cpu = ms / 1000.0;
      any = true;
    } else if (tag == "W" && s >> i && i < gap_codes().size()) {
      std::size_t w;
      uint64_t a;
      s >> w >> a;
      auto& v = gap_codes()[i].gap;
      // The vector grows to the largest weight printed. For length 64 it ends with 65 entries, the
      // size of ours, which the equality test in main needs.
      if (v.size() <= w) v.resize(w + 1, 0);
      v[w] = a;
    } else if (tag == "NOGUAVA") {
      std::printf("GAP is installed without the GUAVA package\n");
    }
  }
  std::filesystem::remove_all(dir);
  // One parsed result is enough, provided that GAP also exited with status 0.
  return rc == 0 && any;
}

}  // namespace

int main(int argc, char** argv) {
  kodra::init_globals();
  // One iteration per repetition makes each repetition a single full enumeration, and manual time
  // makes the library report the processor seconds handed to it.
  for (std::size_t i = 0; i < gap_codes().size(); ++i)
    benchmark::RegisterBenchmark(("enumeration/" + gap_codes()[i].tag).c_str(), bm_enumeration, i)
        ->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
  for (std::size_t i = 0; i < races().size(); ++i) {
    const race& r = races()[i];
    const std::string tag = "n" + std::to_string(r.n) + "_k" + std::to_string(r.k);
    benchmark::RegisterBenchmark(("race_enumeration/" + tag).c_str(), bm_race_enumeration, i)
        ->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
    benchmark::RegisterBenchmark(("race_transform/" + tag).c_str(), bm_race_transform, i)
        ->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();

  // This has to follow the benchmarks, because run_gap() picks its codes by the times they
  // recorded.
  const bool gap = run_gap();
  std::printf("\nSpectrum by full enumeration against GAP/GUAVA WeightDistribution (processor seconds;\n"
              "ours the least over the repetitions; words: one per class of scalar multiples)\n");
  std::printf("%-18s %10s %12s %10s %10s  %s\n", "code", "ours", "words/s", "GAP", "GAP/ours", "spectra");
  for (const bench_code& c : gap_codes()) {
    if (c.ours_cpu < 0) continue;
    const char* same = !gap || c.gap.empty() ? "(no GAP result)" : (c.gap == c.ours ? "equal" : "DIFFERENT");
    // The number of non-zero words up to scalar multiples, (q^k - 1)/(q - 1): for the ternary
    // [60,20] code (3^20 - 1)/2 = 1743392200.
    const double words = (std::pow(static_cast<double>(c.q), c.k) - 1) / (c.q - 1);
    std::printf("%-18s %10.3f %12.3e %10.2f %10.1f  %s\n", c.name.c_str(), c.ours_cpu,
                c.ours_cpu > 0 ? words / c.ours_cpu : 0.0, c.gap_cpu,
                c.gap_cpu > 0 && c.ours_cpu > 0 ? c.gap_cpu / c.ours_cpu : 0.0, same);
  }
  std::printf("\nBinary [n,k]: enumeration against the fast transform (processor seconds)\n");
  std::printf("%-10s %10s %10s %14s  %s\n", "code", "enum", "transform", "transform/enum", "spectra");
  for (const race& r : races()) {
    // A row needs both times, so a filter that selects one half of a race drops it.
    if (r.enum_cpu < 0 || r.transform_cpu < 0) continue;
    // The ratio is transform time over enumeration time, so a value below 1 means that the
    // transform was faster.
    std::printf("[%3d,%2d]   %10.3f %10.3f %14.2f  %s\n", r.n, r.k, r.enum_cpu, r.transform_cpu,
                r.enum_cpu > 0 ? r.transform_cpu / r.enum_cpu : 0.0, r.agree ? "equal" : "DIFFERENT");
  }
  if (!gap) std::printf("(GAP with GUAVA did not run: GAP columns empty)\n");
  return 0;
}
