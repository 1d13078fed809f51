// Group output and print codes. Expected texts are derived by hand from the
// output formats; group facts (orders, orbits) from the mathematics of the
// matrices used.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <numeric>
#include <random>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "canon/canon.h"
#include "canon/print.h"
#include "core/bits.h"
#include "core/field.h"
#include "core/infset.h"
#include "core/records.h"
#include "core/shared_state.h"
#include "support/scratch_dir.h"

namespace kodra {
namespace {

// The search keeps its result arrays allocated between calls and writes
// into them by index: hand-set values go into the existing storage, which
// may only grow, never shrink.
template <class T>
void put(std::vector<T>& target, const std::vector<T>& values) {
  if (target.size() < values.size()) target.resize(values.size());
  std::copy(values.begin(), values.end(), target.begin());
}

// Plain union-find over 0..n by parent links.
std::vector<int> singletons(int n) {
  std::vector<int> parent(static_cast<std::size_t>(n) + 1);
  std::iota(parent.begin(), parent.end(), 0);
  return parent;
}

int find_root(const std::vector<int>& parent, int x) {
  while (parent[x] != x) x = parent[x];
  return x;
}

void join(std::vector<int>& parent, int a, int b) { parent[find_root(parent, a)] = find_root(parent, b); }

// Captures everything written to `results_file` during a test.
class PrintTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::fill(std::begin(print_flags), std::end(print_flags), 0);
    results_file = std::tmpfile();
    ASSERT_NE(results_file, nullptr);
    tr_flag = 0;
    elapsed_time = 0.0;
    set_group({});
  }
  void TearDown() override {
    std::fclose(results_file);
    results_file = nullptr;
  }

  // Text written since the last call.
  std::string take() {
    std::fflush(results_file);
    long end = std::ftell(results_file);
    std::string text(static_cast<std::size_t>(end - consumed_), '\0');
    std::fseek(results_file, consumed_, SEEK_SET);
    std::size_t got = std::fread(text.data(), 1, text.size(), results_file);
    text.resize(got);
    std::fseek(results_file, 0, SEEK_END);
    consumed_ = end;
    return text;
  }

  // Group order given by its orbit-length factors (and their product).
  static void set_group(const std::vector<uint32_t>& factors) {
    std::vector<uint32_t> v{0};
    v.insert(v.end(), factors.begin(), factors.end());
    put(aut_factors, v);
    aut_nfactors = static_cast<int32_t>(factors.size());
    aut_order = 1;
    for (uint32_t f : factors) aut_order *= f;
  }

  // Generators given as 1-based image lists on `points` points.
  static void set_generators(perm_store& store, const std::vector<std::vector<int>>& maps, int points) {
    perm_store_clear(store);
    for (const std::vector<int>& map : maps) {
      std::vector<int32_t> v{0};
      v.insert(v.end(), map.begin(), map.end());
      v.resize(static_cast<std::size_t>(points) + 1, 0);
      ASSERT_TRUE(perm_store_add(store, v.data(), points));
    }
  }

  long consumed_ = 0;
};

void fill(qmat& c, const std::vector<std::vector<int>>& rows, int q) {
  qmat_init(c, static_cast<int32_t>(rows.size()), static_cast<int32_t>(rows[0].size()), q);
  for (std::size_t i = 0; i < rows.size(); ++i)
    for (std::size_t j = 0; j < rows[i].size(); ++j)
      c.a[static_cast<int>(i) + 1][j + 1] = static_cast<uint8_t>(rows[i][j]);
}

TEST_F(PrintTest, NoFlagsWriteNothing) {
  qmat c;
  fill(c, {{1, 0}, {0, 1}}, 2);
  fill(mat, {{1, 0}, {0, 1}}, 2);
  set_group({2});
  set_generators(col_gens, {{2, 1}}, 2);
  set_generators(row_gens, {{2, 1}}, 2);
  ngens = 1;
  print_selected(c);
  print_selected_matrix(c);
  EXPECT_EQ(take(), "");
}

TEST_F(PrintTest, MatrixBlockDigitsAndCommas) {
  qmat c;
  fill(c, {{1, 6, 0}, {0, 2, 5}}, 7);
  c.number = 3;
  c.label = "seven";
  print_matrix(results_file, c);
  EXPECT_EQ(take(), "\n? 2 3 7 3 seven   \n160\n025\n");

  fill(c, {{10, 0, 3}, {1, 9, 10}}, 11);
  c.number = 12;
  c.label = "";
  print_matrix(results_file, c);
  EXPECT_EQ(take(), "\n? 2 3 11 12    \n10,0,3,\n1,9,10,\n");
}

TEST_F(PrintTest, OrderLineAndFactors) {
  struct Case {
    std::vector<uint32_t> factors;
    int trans;
    std::string text;
  };
  const Case cases[] = {
      {{}, 0, " |AUT|=  1   TRANS 0 \n"},
      {{5}, 1, " |AUT|=  5   TRANS 1 \n"},
      {{2, 3, 4}, 0, " |AUT|=  24   TRANS 0 \n2*3*4 \n "},
  };
  for (const Case& k : cases) {
    set_group(k.factors);
    tr_flag = k.trans;
    print_aut_order(results_file);
    EXPECT_EQ(take(), k.text);
  }
}

TEST_F(PrintTest, ColumnGeneratorCycleForm) {
  // (1 2)(3 5 4): 1->2, 2->1, 3->5, 5->4, 4->3; its order is 6.
  set_group({6});
  set_generators(col_gens, {{2, 1, 5, 3, 4}, {1, 2, 3, 4, 5}}, 5);
  print_column_generators(results_file, col_gens, 2, 5);
  EXPECT_EQ(take(),
            " =============\n |AUT|= 6 Generator of |AUT| \n - 1   (2,1)(5,3,4)\n - 2    =============\n");
  // The 3-cycle 1 -> 2 -> 3 -> 1 and the transposition of 1 and 2.
  set_generators(col_gens, {{2, 3, 1}, {2, 1, 3}}, 3);
  print_perms_arrows(results_file, col_gens, 2, 3);
  EXPECT_EQ(take(), "\n 2 -> 1 ; 3 -> 2 ; 1 -> 3 ;\n 2 -> 1 ; 1 -> 2 ; 3 -> 3 ;\n");
  print_column_generators(results_file, col_gens, 2, 3);
  EXPECT_EQ(take(), " =============\n |AUT|= 6 Generator of |AUT| \n - 1   (2,1,3)\n - 2   (2,1) =============\n");
}

TEST_F(PrintTest, RowGeneratorsSkipLineAfterIdentity) {
  set_group({2});
  // Generator 1 fixes every row: it writes nothing and the next one gets no
  // line end of its own.
  set_generators(row_gens, {{1, 2, 3}, {2, 1, 3}, {1, 3, 2}}, 3);
  ilist scratch;
  print_row_generators(results_file, row_gens, scratch, 3, 3);
  EXPECT_EQ(take(), " =============\n  |AUT|= 2  (rows) 3\n(2,1)\n(3,2)");
}

TEST_F(PrintTest, ColumnOrbitsListOnlyLargeCells) {
  opart o;
  o.elements = {0, 1, 3, 2, 4, 5, 6};
  o.start = {0, 1, 3, 4};
  o.size = {0, 2, 1, 3};
  o.ncells = 3;
  o.nelem = 6;
  print_column_orbits(results_file, o);
  EXPECT_EQ(take(), "\n 3 ORBITS by column\n{  1, 3, },{  4, 5, 6, },\n");
}

TEST_F(PrintTest, RowOrbitLabels) {
  // Without generators: labels 1..m, identical rows (2 and 5) joined.
  fill(mat, {{1, 0, 0}, {0, 1, 1}, {1, 1, 0}, {0, 0, 1}, {0, 1, 1}}, 2);
  ngens = 0;
  print_row_orbits(results_file);
  EXPECT_EQ(take(), " \n orbits (row) \n  1  2  3  4  2 ");

  // Hand-traced label numbering with generators on four distinct rows.
  fill(mat, {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}, 2);
  struct Case {
    std::vector<std::vector<int>> gens;
    std::string labels;
  };
  const Case cases[] = {
      {{{3, 2, 1, 4}, {1, 4, 3, 2}}, " 1  2  1  2 "},               // (1 3), (2 4)
      {{{3, 2, 1, 4}, {1, 4, 3, 2}, {1, 2, 4, 3}}, " 1  1  1  1 "},  // + (3 4): merge at row 3
      {{{3, 2, 1, 4}, {1, 4, 3, 2}, {1, 3, 2, 4}}, " 2  2  2  2 "},  // + (2 3): merge at row 2
  };
  for (const Case& k : cases) {
    set_generators(row_gens, k.gens, 4);
    ngens = static_cast<int32_t>(k.gens.size());
    print_row_orbits(results_file);
    EXPECT_EQ(take(), " \n orbits (row) \n " + k.labels);
  }
}

// Labels partition the rows exactly into the orbits of the generated group
// joined with the classes of identical rows.
TEST_F(PrintTest, RowOrbitLabelsAreOrbitsOfRandomGenerators) {
  std::mt19937 rng(12345);
  for (int trial = 0; trial < 200; ++trial) {
    const int m = 1 + static_cast<int>(rng() % 12);
    const int count = static_cast<int>(rng() % 4);
    std::vector<std::vector<int>> gens;
    for (int j = 0; j < count; ++j) {
      std::vector<int> p(static_cast<std::size_t>(m));
      std::iota(p.begin(), p.end(), 1);
      // Sparse permutations leave several orbits.
      for (int s = 0; s < 2; ++s) std::swap(p[rng() % m], p[rng() % m]);
      gens.push_back(p);
    }
    std::vector<std::vector<int>> rows(static_cast<std::size_t>(m), std::vector<int>(3));
    for (auto& r : rows)
      for (int& e : r) e = static_cast<int>(rng() % 2);  // identical rows are common
    fill(mat, rows, 2);
    set_generators(row_gens, gens, m);
    ngens = count;
    row_orbits_only();

    // Reference classes by plain union-find.
    std::vector<int> parent = singletons(m);
    for (auto& g : gens)
      for (int r = 1; r <= m; ++r) join(parent, r, g[r - 1]);
    for (int u = 1; u <= m; ++u)
      for (int v = u + 1; v <= m; ++v)
        if (rows[u - 1] == rows[v - 1]) join(parent, u, v);
    for (int u = 1; u <= m; ++u)
      for (int v = 1; v <= m; ++v)
        ASSERT_EQ(find_root(parent, u) == find_root(parent, v), row_orbit_labels[u] == row_orbit_labels[v])
            << "trial " << trial << " rows " << u << "," << v;
    for (int r = 1; r <= m; ++r) {
      ASSERT_GE(row_orbit_labels[r], 1);
      ASSERT_LE(row_orbit_labels[r], m);
    }
  }
}

TEST_F(PrintTest, CanonicalMatrixPermutesRowsAndColumns) {
  fill(mat, {{1, 2, 3}, {4, 5, 6}}, 7);
  put(canon_rows.elements, {0, 2, 1});
  put(canon_cols.elements, {0, 3, 1, 2});
  qmat t;
  qmat_init(t, 2, 3, 7);
  canonical_matrix(t, mat);
  const int want[2][3] = {{6, 4, 5}, {3, 1, 2}};
  for (int i = 0; i < 2; ++i)
    for (int j = 0; j < 3; ++j) EXPECT_EQ(t.a[i + 1][j + 1], want[i][j]);
}

TEST_F(PrintTest, ZeroBasedBlock) {
  qmat c;
  fill(c, {{1, 0}}, 2);
  c.a[0][0] = c.a[0][1] = c.a[0][2] = 0;
  c.a[1][0] = 9;
  c.number = 4;
  c.label = "z";
  print_matrix_zero_based(results_file, c);
  EXPECT_EQ(take(), "\n? 1 2 2 4  z  \n0,0,0,\n9,1,0,\n");
}

TEST_F(PrintTest, DispatcherCodeOrderAndMatrixSubset) {
  qmat c;
  fill(c, {{1, 1}}, 2);
  c.number = 1;
  fill(mat, {{1, 1}}, 2);
  set_group({2});
  set_generators(col_gens, {{2, 1}}, 2);
  set_generators(row_gens, {{1}}, 1);
  ngens = 1;
  put(col_orbits.elements, {0, 1, 2});
  put(col_orbits.start, {0, 1});
  put(col_orbits.size, {0, 2});
  col_orbits.ncells = 1;
  elapsed_time = 1.5;
  // Code-data codes are set too: no code has been processed, so they write
  // nothing in either dispatcher.
  for (int code : {39, 35, 34, 33, 32, 31, 13, 12, 11, 5, 4, 2, 1, 41, 44})
    print_flags[code - 1] = 1;
  const std::string want =
      "\n? 1 2 2 1    \n11\n"
      " |AUT|=  2   TRANS 0 \n"
      " =============\n |AUT|= 2 Generator of |AUT| \n - 1   (2,1) =============\n"
      " =============\n  |AUT|= 2  (rows) 1\n"
      "\n 1 ORBITS by column\n{  1, 2, },\n"
      " \n orbits (row) \n  1 "
      "\n ==  Elapsed time: 1.50s     \n";
  print_selected(c);
  EXPECT_EQ(take(), want);
  print_selected_matrix(c);
  EXPECT_EQ(take(), want);
}

// The records of a processed code set by hand: two matrices in `mata`, the
// weight counts of the code spanned by the first (weights 3 and 4: four
// and three words), two sets of positions.
TEST_F(PrintTest, CodeDataPrintCodes) {
  infset_init(infsettv, 3, 6, 1);
  mata_init(3, 6, 2, 3);
  const int rows[2][3][6] = {{{1, 0, 0, 1, 1, 0}, {0, 1, 0, 1, 0, 1}, {0, 0, 1, 0, 1, 1}},
                             {{1, 1, 0, 1, 0, 0}, {1, 0, 1, 0, 1, 0}, {0, 1, 1, 0, 0, 1}}};
  for (int s = 0; s < 2; ++s)
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 6; ++j) mata(s + 1).a[i + 1][j + 1] = static_cast<uint8_t>(rows[s][i][j]);
  mata(1).k = 3;
  std::fill(infsettv.Aspec.begin(), infsettv.Aspec.begin() + 7, 0);
  infsettv.Aspec[3] = 4;
  infsettv.Aspec[4] = 3;
  infsettv.minwt = 0;

  print_dimension(results_file);
  EXPECT_EQ(take(), " k=  3 \n");
  print_min_distance(results_file);
  EXPECT_EQ(take(), " d=  3  \n");
  EXPECT_EQ(infsettv.minwt, 3);

  // One information set: codes 4 and 5 write nothing.
  infsettv.b = 1;
  qmat c;
  fill(c, {{1}}, 2);
  print_flags[4 - 1] = print_flags[5 - 1] = 1;
  print_selected(c);
  EXPECT_EQ(take(), "");

  infsettv.b = 2;
  print_flags[4 - 1] = 0;
  print_selected(c);
  EXPECT_EQ(take(),
            " Generetor matrices with different information sets:\n "
            "\n? 3 6 2 1 matrix No 1   \n100110\n010101\n001011\n"
            "\n? 3 6 2 2 matrix No 2   \n110100\n101010\n011001\n");
  // The matrices run leaves code data alone.
  print_selected_matrix(c);
  EXPECT_EQ(take(), "");

  // Codes 4, 12 and 13 in code order: the sets, the spectrum (true counts
  // over GF(2)), the saved words from their bit-sliced rows.
  for (int s = 1; s <= 2; ++s) {
    infsettv.k[s] = 3;
    for (int i = 1; i <= 3; ++i) infsettv.a[s][i] = 3 * (s - 1) + i;
  }
  wmat_init(codeword_store, 2, 1, 2);
  codeword_store.m = 2;
  const int words[2][6] = {{1, 1, 0, 1, 0, 0}, {0, 1, 1, 0, 1, 0}};
  for (int r = 1; r <= 2; ++r) {
    codeword_store.a[r][1] = 0;
    codeword_store.b[r][1] = 0;
    for (int j = 1; j <= 6; ++j)
      if (words[r - 1][j - 1]) codeword_store.a[r][coord_word(j)] |= coord_mask(j);
  }
  print_flags[5 - 1] = 0;
  print_flags[4 - 1] = print_flags[12 - 1] = print_flags[13 - 1] = 1;
  print_selected(c);
  EXPECT_EQ(take(),
            " Information sets:\n  1: 1 2 3\n 2: 4 5 6\n"
            "  \n Weight spectrum: \n  3^4   4^3 "
            "\n ==  Generating set of codewords:   \n\n? 2 6 2 1  \n110100\n011010\n");
  wmat_free(codeword_store);

  // Over q > 4 the saved words are the byte rows of dmatq.
  mata(1).q = 5;
  fill(dmatq, {{1, 4, 0}}, 5);
  dmatq.number = 0;
  print_generating_set(results_file);
  EXPECT_EQ(take(), "\n ==  Generating set of codewords:   \n\n? 1 3 5 0    \n140\n");
  qmat_free(dmatq);

  infset_free(infsettv);
  mata_free();
}


// ---- Group output of the search ----

// Parses one generator in cycle form: (x1,...,xL) means g(x(i+1)) = x(i) and
// g(x1) = xL; unlisted points are fixed.
std::vector<int> parse_cycles(const std::string& text, int n) {
  std::vector<int> g(static_cast<std::size_t>(n) + 1);
  std::iota(g.begin(), g.end(), 0);
  static const std::regex cycle(R"(\(([0-9,]+)\))");
  for (auto it = std::sregex_iterator(text.begin(), text.end(), cycle); it != std::sregex_iterator();
       ++it) {
    std::vector<int> xs;
    std::string body = (*it)[1];
    std::size_t p = 0;
    while (p < body.size()) {
      std::size_t q = body.find(',', p);
      if (q == std::string::npos) q = body.size();
      xs.push_back(std::stoi(body.substr(p, q - p)));
      p = q + 1;
    }
    for (std::size_t i = 0; i + 1 < xs.size(); ++i) g[static_cast<std::size_t>(xs[i + 1])] = xs[i];
    g[static_cast<std::size_t>(xs.front())] = xs.back();
  }
  return g;
}

// Generators of a column-generator block, in order.
std::vector<std::vector<int>> parse_column_block(const std::string& text, int n) {
  std::vector<std::vector<int>> gens;
  std::size_t p = text.find("\n - ");
  while (p != std::string::npos) {
    std::size_t next = text.find("\n - ", p + 1);
    std::size_t end = next == std::string::npos ? text.find(" =============\n", p) : next;
    std::string item = text.substr(p, end - p);
    item = item.substr(item.find("   ") + 3);  // drop "\n - j"
    gens.push_back(parse_cycles(item, n));
    p = next;
  }
  return gens;
}

// Orbits of the group generated by `gens` on 1..n, as sets.
std::set<std::set<int>> orbits_of(const std::vector<std::vector<int>>& gens, int n) {
  std::vector<int> parent = singletons(n);
  for (auto& g : gens)
    for (int x = 1; x <= n; ++x) join(parent, x, g[x]);
  std::map<int, std::set<int>> cells;
  for (int x = 1; x <= n; ++x) cells[find_root(parent, x)].insert(x);
  std::set<std::set<int>> out;
  for (auto& [root, cell] : cells) out.insert(cell);
  return out;
}

// Printed column orbits: every "{ ... }" cell, singletons for the rest.
std::set<std::set<int>> parse_orbits(const std::string& text, int n) {
  std::set<std::set<int>> out;
  std::set<int> listed;
  static const std::regex cell(R"(\{([ 0-9,]+)\})");
  for (auto it = std::sregex_iterator(text.begin(), text.end(), cell); it != std::sregex_iterator();
       ++it) {
    std::set<int> c;
    std::string body = (*it)[1];
    static const std::regex num(R"([0-9]+)");
    for (auto m = std::sregex_iterator(body.begin(), body.end(), num); m != std::sregex_iterator(); ++m)
      c.insert(std::stoi(m->str()));
    listed.insert(c.begin(), c.end());
    out.insert(c);
  }
  for (int x = 1; x <= n; ++x)
    if (!listed.count(x)) out.insert({x});
  return out;
}

// A column permutation is an automorphism when it maps the set of rows
// (each row read as its set of columns) onto itself.
bool is_automorphism(const qmat& c, const std::vector<int>& g) {
  std::multiset<std::vector<int>> rows, images;
  for (int i = 1; i <= c.m; ++i) {
    std::vector<int> row(static_cast<std::size_t>(c.n) + 1, 0), image(row);
    for (int j = 1; j <= c.n; ++j) {
      row[j] = c.a[i][j];
      image[static_cast<std::size_t>(g[j])] = c.a[i][j];
    }
    rows.insert(row);
    images.insert(image);
  }
  return rows == images;
}

// Order of a permutation group on few points by closure.
std::size_t closure_size(const std::vector<std::vector<int>>& gens, int n) {
  std::vector<int> id(static_cast<std::size_t>(n) + 1);
  std::iota(id.begin(), id.end(), 0);
  std::set<std::vector<int>> seen{id};
  std::vector<std::vector<int>> queue{id};
  for (std::size_t i = 0; i < queue.size(); ++i)
    for (auto& g : gens) {
      std::vector<int> h(id);
      for (int x = 1; x <= n; ++x) h[x] = g[queue[i][x]];
      if (seen.insert(h).second) queue.push_back(h);
    }
  return seen.size();
}

void fill_fano() {
  // Lines of PG(2,2) against its points.
  const int lines[7][3] = {{1, 2, 3}, {1, 4, 5}, {1, 6, 7}, {2, 4, 6}, {2, 5, 7}, {3, 4, 7}, {3, 5, 6}};
  std::vector<std::vector<int>> rows(7, std::vector<int>(7, 0));
  for (int i = 0; i < 7; ++i)
    for (int p : lines[i]) rows[i][p - 1] = 1;
  fill(mat, rows, 2);
  tr_flag = 0;
}

// Everything printed about the group of the Fano plane incidence in `mat`,
// parsed back, must describe its automorphism group of order 168.
void check_fano_output(const std::function<std::string()>& take) {
  print_aut_order(results_file);
  const std::string order = take();
  EXPECT_EQ(order.substr(0, order.find('\n') + 1), " |AUT|=  168   TRANS 0 \n");
  if (aut_nfactors > 1) {
    // The printed factors multiply to the order.
    std::string factors = order.substr(order.find('\n') + 1);
    unsigned long long product = 1;
    static const std::regex num(R"([0-9]+)");
    for (auto m = std::sregex_iterator(factors.begin(), factors.end(), num); m != std::sregex_iterator(); ++m)
      product *= std::stoull(m->str());
    EXPECT_EQ(product, 168u) << order;
  }

  print_column_generators(results_file, col_gens, ngens, mat.n);
  const std::string block = take();
  EXPECT_EQ(block.rfind(" =============\n |AUT|= 168 Generator of |AUT| ", 0), 0u) << block;
  auto gens = parse_column_block(block, 7);
  ASSERT_EQ(static_cast<int>(gens.size()), ngens);
  for (auto& g : gens) EXPECT_TRUE(is_automorphism(mat, g)) << block;
  EXPECT_EQ(closure_size(gens, 7), 168u) << block;

  // Row maps: with the column map of the same generator, entry (h(r), g(c))
  // equals entry (r, c). No line map of a non-trivial collineation is the
  // identity, so there is one line per generator.
  ilist scratch;
  print_row_generators(results_file, row_gens, scratch, ngens, mat.m);
  const std::string row_block = take();
  ASSERT_EQ(row_block.rfind(" =============\n  |AUT|= 168  (rows) 7\n", 0), 0u) << row_block;
  std::vector<std::string> items;
  for (std::size_t p = row_block.find('\n', 16); p != std::string::npos;) {
    std::size_t next = row_block.find('\n', p + 1);
    items.push_back(row_block.substr(p + 1, next == std::string::npos ? std::string::npos : next - p - 1));
    p = next;
  }
  ASSERT_EQ(items.size(), gens.size()) << row_block;
  for (std::size_t j = 0; j < gens.size(); ++j) {
    auto h = parse_cycles(items[j], 7);
    for (int r = 1; r <= 7; ++r)
      for (int c = 1; c <= 7; ++c) EXPECT_EQ(mat.a[h[r]][gens[j][c]], mat.a[r][c]) << row_block;
  }

  print_column_orbits(results_file, col_orbits);
  const std::string orbits = take();
  EXPECT_EQ(parse_orbits(orbits, 7), orbits_of(gens, 7)) << orbits;
  EXPECT_EQ(orbits, "\n 1 ORBITS by column\n{  1, 2, 3, 4, 5, 6, 7, },\n");

  // The group is transitive on lines: one row label.
  print_row_orbits(results_file);
  const std::string labels = take();
  ASSERT_EQ(labels.rfind(" \n orbits (row) \n ", 0), 0u);
  EXPECT_EQ(std::set<int>(row_orbit_labels.begin() + 1, row_orbit_labels.begin() + 8).size(), 1u) << labels;
}

TEST_F(PrintTest, FanoPlaneHandSetGroup) {
  fill_fano();
  // A 7-cycle and an involution of the plane (found by brute force over S7),
  // with the line maps they induce.
  set_group({24, 7});
  set_generators(col_gens, {{2, 4, 6, 3, 1, 7, 5}, {1, 2, 3, 5, 4, 7, 6}}, 7);
  set_generators(row_gens, {{4, 1, 5, 6, 2, 7, 3}, {1, 2, 3, 5, 4, 7, 6}}, 7);
  ngens = 2;
  put(col_orbits.elements, {0, 1, 2, 3, 4, 5, 6, 7});
  put(col_orbits.start, {0, 1});
  put(col_orbits.size, {0, 7});
  col_orbits.ncells = 1;
  col_orbits.nelem = 7;
  check_fano_output([this] { return take(); });
}

TEST_F(PrintTest, FanoPlaneGroupOutput) {
  fill_fano();
  mat_canonize(0);
  check_fano_output([this] { return take(); });
}

TEST_F(PrintTest, LargeOrderPrintedExactly) {
  std::vector<std::vector<int>> rows(22, std::vector<int>(22, 0));
  for (int i = 0; i < 22; ++i) rows[i][i] = 1;
  fill(mat, rows, 2);
  mat_canonize(0);
  // 22! = 1124000727777607680000 exceeds 2^64.
  print_aut_order(results_file);
  const std::string order = take();
  EXPECT_EQ(order.substr(0, order.find('\n') + 1), " |AUT|=  1124000727777607680000   TRANS 0 \n");
  print_column_generators(results_file, col_gens, ngens, mat.n);
  const std::string block = take();
  EXPECT_EQ(block.rfind(" =============\n |AUT|= 1124000727777607680000 Generator of |AUT| ", 0), 0u);
  auto gens = parse_column_block(block, 22);
  std::set<int> all;
  for (int x = 1; x <= 22; ++x) all.insert(x);
  EXPECT_EQ(orbits_of(gens, 22), std::set<std::set<int>>{all});
}


// Two identical rows: the column swap (1 2) is the only non-trivial
// automorphism; the identical rows share a label, the third row has its own.
TEST_F(PrintTest, IdenticalRowsShareOrbitLabel) {
  fill(mat, {{1, 1, 0}, {1, 1, 0}, {0, 0, 1}}, 2);
  mat_canonize(0);
  print_aut_order(results_file);
  EXPECT_EQ(take(), " |AUT|=  2   TRANS 0 \n");
  print_column_orbits(results_file, col_orbits);
  EXPECT_EQ(take(), "\n 2 ORBITS by column\n{  1, 2, },\n");
  row_orbits_only();
  const std::vector<int32_t>& label = row_orbit_labels;
  EXPECT_EQ(label[1], label[2]);
  EXPECT_NE(label[1], label[3]);
}

// GF(3), n = 2: every coordinate owns 2(q-1) = 4 columns of `mat`.
TEST_F(PrintTest, CanonicalPermutationDump) {
  ASSERT_TRUE(set_field(3));
  infset_init(infsettv, 1, 2, 1);
  mata_init(1, 2, 3, 2);
  mata(1).a[1][1] = 1;
  mata(1).a[1][2] = 2;
  mata(1).number = 5;
  fill(dmatq, {{1, 2}, {2, 1}}, 3);
  fill(mat, std::vector<std::vector<int>>(3, std::vector<int>(8, 0)), 3);
  put(canon_cols.elements, {0, 5, 6, 7, 8, 1, 2, 3, 4});
  canon_cols.nelem = 8;
  put(canon_rows.elements, {0, 2, 3, 1});
  canon_rows.nelem = 3;
  print_canonical_permutation_debug(results_file);
  EXPECT_EQ(take(),
            "\n ==  Canonical permutation:   \n 2 1\n"
            "\n  DMATQ bes can   \n12\n21\n"
            "\n  DMATQ can   \n12\n12\n"
            "\n? 1 2 3 5 CAN   \n21\n"
            "\n  DMATQ   \n12\n21\n");

  // Canonical columns that miss a coordinate break the dump's count check.
  canon_cols.nelem = 4;
  put(canon_cols.elements, {0, 1, 2, 3, 4});
  const scratch_dir dir = enter_scratch_dir();
  EXPECT_EXIT(print_canonical_permutation_debug(results_file), ::testing::ExitedWithCode(1),
              "assertion failed: \\(t != mata\\[1\\]\\.n\\)");
  leave_scratch_dir(dir);

  infset_free(infsettv);
  mata_free();
  qmat_free(dmatq);
}

}  // namespace
}  // namespace kodra
