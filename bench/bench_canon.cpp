// Canonical labelling of the same matrices by mat_canonize and by nauty's
// dreadnaut, both in processor time. Ours: Google Benchmark's CPU time of
// mat_canonize. nauty's: dreadnaut in sparse mode labels the bipartite graph
// (rows and columns as two fixed cells) R times in one process ("M=R") and
// reports its own cpu time per labelling, without the process start or the
// reading of the graph. Node counts of both trees follow, so a difference can
// be told apart into the number of nodes and the cost of one node.
//
// Families are made from seeds (tests/support/structures.h); Steiner triple
// systems by hill-climbing.
//
// Run: kodra_bench [Google Benchmark flags, e.g. --benchmark_filter=STS];
// a summary table follows the usual benchmark output.
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "canon/canon.h"
#include "canon/search.h"
#include "core/shared_state.h"
#include "support/corpus.h"
#include "support/structures.h"

namespace {

using kodra_test::Matrix;

struct family {
  std::string name;
  Matrix M;
  std::vector<int> colours;  // initial column colours (mode 1); empty: mode 0
  int nauty_runs = 3;  // labellings that dreadnaut averages over
  std::string ours_order;  // filled by the benchmark run
  int64_t ours_nodes = 0;
};

std::vector<family>& families() {
  using namespace kodra_test;
  static std::vector<family> f = [] {
    std::vector<family> v;
    auto add = [&v](const std::string& name, Matrix M, int nauty_runs = 3) {
      family f;
      f.name = name;
      f.M = std::move(M);
      f.nauty_runs = nauty_runs;
      v.push_back(std::move(f));
    };
    for (int n : {200, 500, 1000})
      add("3-regular " + std::to_string(n) + "x" + std::to_string(n), random_regular_bipartite(n, 3, 1000 + n));
    add("STS(45) rigid", random_steiner_triple_system(45, 52), 1);
    add("STS(63) rigid", random_steiner_triple_system(63, 70), 1);
    for (int q : {7, 13, 27}) add("PG(2," + std::to_string(q) + ")", pg2_incidence(q));
    for (int n : {400, 800, 1600}) add("ones 1x" + std::to_string(n), all_ones(1, n));
    for (int n : {200, 400, 1000}) add("identity " + std::to_string(n), identity_matrix(n));
    for (int n : {2000, 4000}) add("random 12x" + std::to_string(n), random_matrix(12, n, 0.5, 77 + n));
    add("random 100x100 d=0.5", random_matrix(100, 100, 0.5, 4242));
    add("random 300x300 d=0.5", random_matrix(300, 300, 0.5, 4243));
    add("STS(31) PG(4,2)", pg2_lines_of_pgd(4));
    add("STS(45) Bose", steiner_triple_system(45));
    // Incidence matrices of codes as the codes run builds them, with their
    // initial column colours, from the corpus of the canonical-search tests.
    std::string error;
    const auto codes = corpus_read_file(KODRA_SOURCE_DIR "/tests/canon/corpus/code_incidences.mat", "code_incidences.mat", error);
    const struct {
      int block;
      const char* name;
    } picked[] = {{4, "Golay [24,12] real"}, {48, "GF(16) [8,3] real"}, {49, "GF(64) [5,2] normal"}};
    for (const auto& p : picked)
      if (static_cast<std::size_t>(p.block) <= codes.size()) {
        add(p.name, codes[static_cast<std::size_t>(p.block - 1)].M);
        v.back().colours = codes[static_cast<std::size_t>(p.block - 1)].colours;
      }
    if (!error.empty()) std::fprintf(stderr, "code incidence matrices: %s\n", error.c_str());
    return v;
  }();
  return f;
}

struct nauty_figures {
  double cpu_seconds = -1;  // per labelling
  int64_t nodes = 0;
};

// dreadnaut in sparse mode: the graph of M labelled `runs` times ("M=runs").
// With colours, the columns fall into one cell per colour, in colour order.
nauty_figures dreadnaut_labelling(const Matrix& M, const std::vector<int>& colours, int runs) {
  nauty_figures out;
  const int m = static_cast<int>(M.size()), n = static_cast<int>(M[0].size());
  std::string input = "As\n" + kodra_test::dreadnaut_graph_text(M);
  std::string columns = std::to_string(m) + ":" + std::to_string(m + n - 1);
  if (!colours.empty()) {
    std::map<int, std::vector<int>> cells;
    for (int c = 0; c < n; ++c) cells[colours[static_cast<std::size_t>(c)]].push_back(m + c);
    columns.clear();
    for (const auto& [colour, cell] : cells) {
      if (!columns.empty()) columns += "|";
      for (std::size_t i = 0; i < cell.size(); ++i) columns += (i ? "," : "") + std::to_string(cell[i]);
    }
  }
  input += "f=[0:" + std::to_string(m - 1) + "|" + columns + "]\n-a -m +c M=" + std::to_string(runs) + " x q\n";
  const std::string text = kodra_test::dreadnaut_run(input);
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    const std::size_t nodes = line.find(" nodes");
    if (nodes != std::string::npos) {
      std::size_t b = line.rfind(' ', nodes - 1);
      out.nodes = std::atoll(line.c_str() + (b == std::string::npos ? 0 : b + 1));
    }
    const std::size_t at = line.find("cpu time = ");
    if (at != std::string::npos) out.cpu_seconds = std::atof(line.c_str() + at + 11);
  }
  return out;
}

void bm_ours(benchmark::State& state, std::size_t k) {
  family& f = families()[k];
  kodra_test::load_into_mat(f.M);
  const int n = kodra::mat.n;
  for (auto _ : state) {
    if (!f.colours.empty()) {
      kodra::imat_init(kodra::col_colours, 0, n, 2);
      for (int c = 1; c <= n; ++c) kodra::col_colours.a[0][c] = f.colours[static_cast<std::size_t>(c - 1)];
    }
    kodra::mat_canonize(f.colours.empty() ? 0 : 1);
    benchmark::DoNotOptimize(kodra::canon_cert);
  }
  f.ours_order = kodra::aut_order_text();
  f.ours_nodes = kodra::search_stats.first_path + kodra::search_stats.nodes;
}

// Collects the mean CPU time per iteration (ms) of every benchmark.
class table_reporter : public benchmark::ConsoleReporter {
 public:
  std::map<std::string, double> ms;
  void ReportRuns(const std::vector<Run>& reports) override {
    for (const Run& r : reports)
      if (!r.error_occurred && r.run_type == Run::RT_Iteration)
        ms[r.run_name.function_name] = r.GetAdjustedCPUTime() * 1000.0 / benchmark::GetTimeUnitMultiplier(r.time_unit);
    ConsoleReporter::ReportRuns(reports);
  }
};

}  // namespace

int main(int argc, char** argv) {
  const bool nauty = kodra_test::dreadnaut_available();
  auto& fam = families();
  benchmark::Initialize(&argc, argv);
  for (std::size_t k = 0; k < fam.size(); ++k)
    benchmark::RegisterBenchmark(("ours/" + fam[k].name).c_str(), bm_ours, k)
        ->Unit(benchmark::kMillisecond)->MinTime(0.3);
  table_reporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();

  std::printf("\n%-22s %11s %11s %8s %10s %10s %9s %9s  %s\n", "family", "ours ms", "nauty ms", "ratio", "our nodes",
              "nauty nds", "us/node", "n us/nd", "group orders equal");
  for (const family& f : fam) {
    auto it = reporter.ms.find("ours/" + f.name);
    if (it == reporter.ms.end()) continue;  // filtered out
    const double o = it->second;
    // The group orders must agree, else the times compare different work.
    nauty_figures nf;
    std::string nauty_order;
    if (nauty) {
      nf = dreadnaut_labelling(f.M, f.colours, f.nauty_runs);
      nauty_order = kodra_test::expected_column_group_order(f.M);
    }
    const double l = nf.cpu_seconds * 1000.0;
    std::printf("%-22s %11.3f %11.3f %8.2f %10lld %10lld %9.2f %9.2f  %s\n", f.name.c_str(), o, l,
                l > 0 ? o / l : 0.0, static_cast<long long>(f.ours_nodes), static_cast<long long>(nf.nodes),
                f.ours_nodes > 0 ? 1000.0 * o / static_cast<double>(f.ours_nodes) : 0.0,
                nf.nodes > 0 ? 1000.0 * l / static_cast<double>(nf.nodes) : 0.0,
                !nauty ? "(no dreadnaut)" : f.ours_order == nauty_order ? "yes" : "NO");
  }
  std::printf("(ms: processor time per labelling; ratio: ours / nauty; nodes: refinements of our tree, nodes of\n"
              " nauty's; nauty: dreadnaut sparse mode, its own cpu time averaged over M= labellings)\n");
  return 0;
}
