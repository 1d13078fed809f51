// Canonical labelling of the same matrices by mat_canonize and by nauty's
// dreadnaut, timed the same way (wall clock around the call; dreadnaut runs as
// a separate process, so its column includes the process start and the graph
// text). A second nauty column removes that overhead: one dreadnaut process
// labels the graph 1 and 1 + R times, and the difference is divided by R.
//
// Run: kodra_bench [Google Benchmark flags]; a summary table follows the
// usual benchmark output.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "canon/canon.h"
#include "core/shared_state.h"
#include "support/structures.h"

namespace {

using kodra_test::Matrix;

struct family {
  std::string name;
  Matrix M;
  std::string ours_order, nauty_order;  // filled by the check before timing
};

std::vector<family>& families() {
  using namespace kodra_test;
  static std::vector<family> f = [] {
    std::vector<family> v;
    for (int q : {7, 8, 9, 11, 13, 16}) v.push_back({"PG(2," + std::to_string(q) + ")", pg2_incidence(q), "", ""});
    v.push_back({"random 100x100 d=0.5", random_matrix(100, 100, 0.5, 4242), "", ""});
    v.push_back({"random 300x300 d=0.5", random_matrix(300, 300, 0.5, 4243), "", ""});
    v.push_back({"STS(15) PG(3,2)", pg2_lines_of_pgd(3), "", ""});
    v.push_back({"STS(19) Skolem", steiner_triple_system(19), "", ""});
    v.push_back({"STS(27) Bose", steiner_triple_system(27), "", ""});
    v.push_back({"STS(31) PG(4,2)", pg2_lines_of_pgd(4), "", ""});
    v.push_back({"STS(33) Bose", steiner_triple_system(33), "", ""});
    v.push_back({"STS(45) Bose", steiner_triple_system(45), "", ""});
    return v;
  }();
  return f;
}

double seconds_since(std::chrono::steady_clock::time_point t0) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// One dreadnaut process that labels the graph of M `reps` times; wall time.
double dreadnaut_repeated(const Matrix& M, int reps) {
  const int m = static_cast<int>(M.size()), n = static_cast<int>(M[0].size());
  std::string input = kodra_test::dreadnaut_graph_text(M);
  input += "f=[0:" + std::to_string(m - 1) + "|" + std::to_string(m) + ":" + std::to_string(m + n - 1) +
           "]\n-a -m +c\n";
  for (int r = 0; r < reps; ++r) input += "x\n";
  input += "q\n";
  std::string path = (std::filesystem::temp_directory_path() / "kodra_bench_XXXXXX").string();
  std::vector<char> name(path.begin(), path.end());
  name.push_back('\0');
  int fd = mkstemp(name.data());
  if (fd < 0) return -1;
  std::FILE* f = fdopen(fd, "w");
  std::fwrite(input.data(), 1, input.size(), f);
  std::fclose(f);
  std::string cmd = std::string("dreadnaut < '") + name.data() + "' > /dev/null 2>&1";
  auto t0 = std::chrono::steady_clock::now();
  int rc = std::system(cmd.c_str());
  double t = seconds_since(t0);
  std::remove(name.data());
  return rc == 0 ? t : -1;
}

void bm_ours(benchmark::State& state, std::size_t k) {
  kodra_test::load_into_mat(families()[k].M);
  for (auto _ : state) {
    kodra::mat_canonize(0);
    benchmark::DoNotOptimize(kodra::canon_cert);
  }
}

void bm_nauty_process(benchmark::State& state, std::size_t k) {
  for (auto _ : state) {
    kodra_test::NautyResult r = kodra_test::dreadnaut_group(families()[k].M, true);
    if (!r.ok) {
      state.SkipWithError("dreadnaut failed");
      break;
    }
  }
}

void bm_nauty_labelling(benchmark::State& state, std::size_t k) {
  constexpr int R = 10;
  for (auto _ : state) {
    double one = dreadnaut_repeated(families()[k].M, 1);
    double many = dreadnaut_repeated(families()[k].M, 1 + R);
    if (one < 0 || many < 0) {
      state.SkipWithError("dreadnaut failed");
      break;
    }
    state.SetIterationTime(std::max(0.0, (many - one) / R));
  }
}

// Collects the mean wall time per iteration (ms) of every benchmark.
class table_reporter : public benchmark::ConsoleReporter {
 public:
  std::map<std::string, double> ms;
  void ReportRuns(const std::vector<Run>& reports) override {
    for (const Run& r : reports)
      if (!r.error_occurred && r.run_type == Run::RT_Iteration)
        ms[r.run_name.function_name] = r.GetAdjustedRealTime() * 1000.0 / benchmark::GetTimeUnitMultiplier(r.time_unit);
    ConsoleReporter::ReportRuns(reports);
  }
};

}  // namespace

int main(int argc, char** argv) {
  const bool nauty = kodra_test::dreadnaut_available();
  auto& fam = families();
  // One labelling each first: the group orders must agree, else the times
  // compare different work.
  for (family& f : fam) {
    kodra_test::load_into_mat(f.M);
    kodra::mat_canonize(0);
    f.ours_order = kodra::aut_order_text();
    if (nauty) f.nauty_order = kodra_test::expected_column_group_order(f.M);
  }
  for (std::size_t k = 0; k < fam.size(); ++k) {
    benchmark::RegisterBenchmark(("ours/" + fam[k].name).c_str(), bm_ours, k)
        ->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(0.3);
    if (!nauty) continue;
    benchmark::RegisterBenchmark(("nauty_process/" + fam[k].name).c_str(), bm_nauty_process, k)
        ->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(0.3);
    benchmark::RegisterBenchmark(("nauty_labelling/" + fam[k].name).c_str(), bm_nauty_labelling, k)
        ->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(0.3);
  }
  benchmark::Initialize(&argc, argv);
  table_reporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();

  std::printf("\n%-22s %9s %9s %12s %9s %9s  %s\n", "family", "ours ms", "nauty ms", "nauty lab ms",
              "ours/n", "ours/lab", "group orders (ours, nauty)");
  for (const family& f : fam) {
    auto get = [&](const std::string& prefix) {
      auto it = reporter.ms.find(prefix + f.name);
      return it == reporter.ms.end() ? -1.0 : it->second;
    };
    double o = get("ours/"), p = get("nauty_process/"), l = get("nauty_labelling/");
    std::printf("%-22s %9.3f %9.3f %12.3f %9.2f %9.2f  %s %s%s\n", f.name.c_str(), o, p, l, p > 0 ? o / p : 0.0,
                l > 0 ? o / l : 0.0, f.ours_order.c_str(), f.nauty_order.c_str(),
                !nauty || f.ours_order == f.nauty_order ? "" : "  DIFFERENT");
  }
  if (!nauty) std::printf("(dreadnaut is not installed: nauty columns empty)\n");
  return 0;
}
