// The real form of codes with repeated points and a wide random matrix:
// processor time and peak resident memory of the whole codes run (menu item
// 1 with the real form) or matrices run (item 2) on one seeded object, each
// case in a child process of its own so that its peak is its own, against
// the targets. Then the search alone (mat_canonize on the incidence matrix
// the run labelled, with its initial column colours) against nauty's
// dreadnaut on the same bipartite graph, the columns in their colour cells,
// with the ratio of the processor times.
//
// Cases: random [n,2] codes over GF(64) for n = 200, 350, 400, 500, 1000
// (at most 65 distinct points, so every point repeats), a random [1600,2]
// code over GF(7), and a random 20 x 100000 matrix of 0s and 1s (about 4800
// pairs of equal columns).
//
// Run: kodra_bench_realform [--no-nauty] [part of a case name ...] in a
// scratch folder (the runs write RES_DIR0/ there); with no names every case
// runs.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "canon/canon.h"
#include "canon/search.h"
#include "core/clock.h"
#include "core/field.h"
#include "core/init.h"
#include "core/shared_state.h"
#include "equivalence/canon_int.h"
#include "equivalence/store.h"
#include "support/code_classes.h"
#include "support/codes.h"
#include "support/run_binary.h"
#include "support/structures.h"

namespace {

using namespace kodra;

struct bench_case {
  std::string name;
  bool code;       // a code for the codes run, else a matrix for the matrices run
  int n, k, q;     // code: length, dimension, field; matrix: columns, rows
  double seconds;  // targets: processor time, peak resident memory
  double megabytes;
};

const std::vector<bench_case>& cases() {
  // Targets (0: none): GF(64) [400,2] under 5 s and 500 MB, [1000,2] under
  // 30 s, the random 20 x 100000 matrix under 1 GB.
  static const std::vector<bench_case> c = {
      {"GF(64) [200,2] real", true, 200, 2, 64, 0, 0},      {"GF(64) [350,2] real", true, 350, 2, 64, 0, 0},
      {"GF(64) [400,2] real", true, 400, 2, 64, 5, 500},    {"GF(64) [500,2] real", true, 500, 2, 64, 0, 0},
      {"GF(64) [1000,2] real", true, 1000, 2, 64, 30, 0},   {"GF(7) [1600,2] real", true, 1600, 2, 7, 0, 0},
      {"random 20x100000", false, 100000, 20, 2, 0, 1000},
  };
  return c;
}

// The input file of a case: one code (a generator with uniform entries,
// rows and all) or one matrix, from a seed of its own.
std::string case_text(const bench_case& c) {
  std::mt19937 rng(1000u + static_cast<uint32_t>(c.n) + 7u * static_cast<uint32_t>(c.q));
  if (c.code) return kodra_test::code_blocks_text({kodra_test::uniform_rows(c.k, c.n, c.q, rng)}, c.q);
  std::string text = "? " + std::to_string(c.k) + " " + std::to_string(c.n) + " 2 1\n";
  std::uniform_int_distribution<int> bit(0, 1);
  for (int r = 0; r < c.k; ++r) {
    for (int j = 0; j < c.n; ++j) text.push_back(static_cast<char>('0' + bit(rng)));
    text.push_back('\n');
  }
  return text;
}

// What a child reports.
struct figures {
  double run_seconds = -1, search_seconds = -1, peak_mb = -1;
  int64_t rows = 0, columns = 0, nodes = 0, leaves = 0, gens = 0;
  char order[4096] = {};  // the exact order (orders here reach some hundreds of digits)
  double nauty_seconds = -1;
  bool nauty_stopped = false;  // dreadnaut ran past its limit
  char nauty_order[128] = {};
};

// The columns of row r of `mat` holding 1, increasing.
std::vector<int32_t> row_ones(int32_t r) {
  if (mat_is_sparse()) return {mat_row_cols.begin() + mat_row_start[r], mat_row_cols.begin() + mat_row_start[r + 1]};
  std::vector<int32_t> ones;
  for (int32_t c = 1; c <= mat.n; ++c)
    if (mat.a[r][c] == 1) ones.push_back(c);
  return ones;
}

// Whether dreadnaut's group size ("m.mmm" or "m.mmmeE") is the exact decimal
// order to its precision.
bool same_order(const std::string& exact, const std::string& grpsize) {
  if (exact.empty() || grpsize.empty()) return false;
  const std::size_t e = grpsize.find('e');
  const double mantissa = std::atof(grpsize.substr(0, e).c_str());
  const long exponent = e == std::string::npos ? 0 : std::atol(grpsize.c_str() + e + 1);
  double ours = std::atof(("0." + exact).c_str()) * 10;  // leading digits as d.ddd
  long ours_exponent = static_cast<long>(exact.size()) - 1;
  double theirs = mantissa;
  long theirs_exponent = exponent;
  while (theirs >= 10) {
    theirs /= 10;
    ++theirs_exponent;
  }
  return ours_exponent == theirs_exponent && std::abs(ours - theirs) < 1e-4 * ours;
}

// dreadnaut in sparse mode on the bipartite graph of `mat` (rows 0..m-1,
// columns m..m+n-1 in their colour cells in colour order), its own processor
// time of one labelling and its group order; at most `limit` seconds.
void dreadnaut_on_mat(const std::vector<int32_t>& colours, figures& out, int limit) {
  const int32_t m = mat.m, n = mat.n;
  std::string text = "As\nn=" + std::to_string(m + n) + " $=0 g\n";
  for (int32_t r = 1; r <= m; ++r) {
    std::string line;
    for (int32_t c : row_ones(r)) line += " " + std::to_string(m + c - 1);
    if (!line.empty()) text += std::to_string(r - 1) + ":" + line + ";\n";
  }
  text += ".\nf=[0:" + std::to_string(m - 1);
  std::map<int32_t, std::vector<int32_t>> cells;
  for (int32_t c = 1; c <= n; ++c)
    cells[colours.empty() ? 0 : colours[static_cast<std::size_t>(c)]].push_back(m + c - 1);
  for (const auto& [colour, cell] : cells) {
    text += "|";
    for (std::size_t i = 0; i < cell.size(); ++i) text += (i ? "," : "") + std::to_string(cell[i]);
  }
  text += "]\n-a -m +c x q\n";
  const std::string path = "bench_realform_graph.dre";
  write_file(path, text);
  const std::string cmd = "timeout " + std::to_string(limit) + " dreadnaut < " + path + " 2>&1";
  std::FILE* p = popen(cmd.c_str(), "r");
  if (p == nullptr) return;
  std::string result;
  char buf[4096];
  for (std::size_t got; (got = std::fread(buf, 1, sizeof buf, p)) > 0;) result.append(buf, got);
  pclose(p);
  std::remove(path.c_str());
  std::istringstream lines(result);
  std::string line;
  while (std::getline(lines, line)) {
    const std::size_t at = line.find("cpu time = ");
    if (at != std::string::npos) out.nauty_seconds = std::atof(line.c_str() + at + 11);
    const std::size_t g = line.find("grpsize=");
    if (g != std::string::npos) {
      std::string size = line.substr(g + 8);
      size = size.substr(0, size.find(';'));
      std::snprintf(out.nauty_order, sizeof out.nauty_order, "%s", size.c_str());
    }
  }
}

// Seconds dreadnaut may take on one case.
constexpr int kNautyLimit = 60;

figures run_case(const bench_case& c, bool nauty) {
  figures out;
  init_globals();
  form_store_init(11, 30000);
  const std::string input = work_dir + "bench_realform";
  output_path = input + "_r";
  write_file(input, case_text(c));
  for (int32_t& flag : print_flags) flag = 0;
  print_flags[30] = 1;  // the group order
  real_automorphism = 1;
  const double start = cpu_seconds();
  if (c.code)
    run_codes_equivalence(input);
  else
    run_matrices_equivalence(input);
  out.run_seconds = cpu_seconds() - start;
  rusage use{};
  getrusage(RUSAGE_SELF, &use);
  out.peak_mb = static_cast<double>(use.ru_maxrss) / 1024.0;
  std::snprintf(out.order, sizeof out.order, "%s", aut_order_text().c_str());
  out.rows = mat.m;
  out.columns = mat.n;
  // The search alone, again on the matrix the run labelled: the codes run
  // starts from the column colours of its invariants (col_colours), the
  // matrices run from one cell.
  std::vector<int32_t> colours;
  const int mode = c.code && col_colours.mem != 0 && col_colours.n >= mat.n ? 1 : 0;
  if (mode == 1) colours.assign(col_colours.a[0], col_colours.a[0] + mat.n + 1);
  const double s = cpu_seconds();
  mat_canonize(mode);
  out.search_seconds = cpu_seconds() - s;
  out.nodes = search_stats.first_path + search_stats.nodes;
  out.leaves = search_stats.leaves;
  out.gens = ngens;
  if (nauty) {
    dreadnaut_on_mat(colours, out, kNautyLimit);
    out.nauty_stopped = out.nauty_seconds < 0;
  }
  return out;
}

// Runs the case in a child process and reads its figures from a pipe.
figures run_in_child(const bench_case& c, bool nauty) {
  figures out;
  int fds[2];
  if (pipe(fds) != 0) return out;
  std::fflush(stdout);
  const pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    std::freopen("/dev/null", "w", stdout);  // the run's console output
    const figures f = run_case(c, nauty);
    if (write(fds[1], &f, sizeof f) != static_cast<ssize_t>(sizeof f)) _exit(1);
    _exit(0);
  }
  close(fds[1]);
  if (pid > 0) {
    if (read(fds[0], &out, sizeof out) != static_cast<ssize_t>(sizeof out)) out = figures{};
    int status = 0;
    waitpid(pid, &status, 0);
  }
  close(fds[0]);
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  bool nauty = kodra_test::dreadnaut_available();
  std::vector<std::string> wanted;
  for (int i = 1; i < argc; ++i) {
    if (std::string(argv[i]) == "--no-nauty")
      nauty = false;
    else
      wanted.push_back(argv[i]);
  }
  std::printf("%-22s %9s %8s %8s %8s %6s %8s %8s %8s %9s %8s %8s %7s  %s\n", "case", "rows", "columns", "run s",
              "peak MB", "target", "search s", "nauty s", "ratio", "nodes", "leaves", "gens", "orders", "group order");
  for (const bench_case& c : cases()) {
    if (!wanted.empty()) {
      bool named = false;
      for (const std::string& w : wanted) named = named || c.name.find(w) != std::string::npos;
      if (!named) continue;
    }
    const figures f = run_in_child(c, nauty);
    const bool timed = c.seconds > 0 || c.megabytes > 0;
    const bool met = f.run_seconds >= 0 && (c.seconds == 0 || f.run_seconds < c.seconds) &&
                     (c.megabytes == 0 || f.peak_mb < c.megabytes);
    const std::string nauty_order = f.nauty_order;
    // dreadnaut counts the rows' own symmetries too: the orders agree where
    // no two rows are equal, as in every case here; "-" when it gave none.
    const char* orders = !nauty || nauty_order.empty() ? "-" : same_order(f.order, nauty_order) ? "equal" : "differ";
    char nauty_s[32], ratio[32];
    if (f.nauty_stopped) {
      std::snprintf(nauty_s, sizeof nauty_s, ">%d", kNautyLimit);
      std::snprintf(ratio, sizeof ratio, "<%.3f", f.search_seconds / kNautyLimit);
    } else {
      std::snprintf(nauty_s, sizeof nauty_s, "%.2f", f.nauty_seconds);
      std::snprintf(ratio, sizeof ratio, "%.2f", f.nauty_seconds > 0 ? f.search_seconds / f.nauty_seconds : 0.0);
    }
    std::printf("%-22s %9lld %8lld %8.2f %8.1f %6s %8.2f %8s %8s %9lld %8lld %8lld %7s  %.40s\n", c.name.c_str(),
                static_cast<long long>(f.rows), static_cast<long long>(f.columns), f.run_seconds, f.peak_mb,
                !timed ? "-" : met ? "met" : "MISSED", f.search_seconds, nauty_s, ratio, static_cast<long long>(f.nodes),
                static_cast<long long>(f.leaves), static_cast<long long>(f.gens), orders, f.order);
    if (std::string(orders) == "differ")
      std::printf("%22s ours %s, dreadnaut's grpsize %s\n", "", f.order, f.nauty_order);
    std::fflush(stdout);
  }
  std::printf(
      "(run s: processor time of the whole run; peak MB: peak resident memory of the case's process;\n"
      " target: GF(64) [400,2] under 5 s and 500 MB, [1000,2] under 30 s, 20x100000 under 1000 MB;\n"
      " search s: mat_canonize alone on the run's matrix;\n"
      " nauty s: dreadnaut's own cpu time for one labelling of the same graph (>60: stopped at 60 s);\n"
      " ratio: ours / nauty)\n");
  return 0;
}
