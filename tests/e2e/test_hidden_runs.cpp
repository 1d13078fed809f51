// The hidden items of the equivalence menu (333, 111, 33, 34, 101) on small
// files, driven through the built binary, each case in a fresh folder.
// Group orders come from mathematics: the simplex [7,3,4] has GL(3,2)
// (168); the conic of PG(2,5) is stabilised by PGL(2,5) (120); the
// hexacode's six points form a hyperoval of PG(2,4), stabilised by a group
// of order 720 in PGammaL(3,4); a set of four points of PG(1,q) is
// stabilised in PGL(2,q) by 8 elements when it is harmonic, by 12 when it is
// equianharmonic (checked here by running over all of PGL(2,7)).
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <random>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "core/field.h"
#include "support/code_classes.h"
#include "support/equivalent_codes.h"
#include "support/file_run_output.h"
#include "support/gf_linear.h"
#include "support/projective_frames.h"
#include "support/run_binary.h"

namespace kodra {
namespace {

using kodra_test::block_text;
using kodra_test::parse_run_frame;
using kodra_test::parse_run_output;
using kodra_test::run_frame;
using kodra_test::run_output;
using Rows = std::vector<std::vector<int>>;

const Rows simplex_2_3 = {{0, 0, 0, 1, 1, 1, 1}, {0, 1, 1, 0, 0, 1, 1}, {1, 0, 1, 0, 1, 0, 1}};
const Rows conic_5 = {{1, 1, 1, 1, 1, 0}, {0, 1, 2, 3, 4, 0}, {0, 1, 4, 4, 1, 1}};
const Rows hexacode = {{1, 0, 0, 1, 2, 2}, {0, 1, 0, 2, 1, 2}, {0, 0, 1, 2, 2, 1}};
const Rows hamming = {
    {1, 0, 0, 0, 0, 1, 1}, {0, 1, 0, 0, 1, 0, 1}, {0, 0, 1, 0, 1, 1, 0}, {0, 0, 0, 1, 1, 1, 1}};
const Rows ext_hamming = {{1, 1, 1, 1, 0, 0, 0, 0},
                          {0, 0, 1, 1, 1, 1, 0, 0},
                          {0, 0, 0, 0, 1, 1, 1, 1},
                          {0, 1, 0, 1, 0, 1, 0, 1}};

struct HiddenRun : ::testing::Test {
  temp_dir dir;
  void SetUp() override { std::filesystem::create_directory(at("RES_DIR0")); }
  std::string at(const std::string& name) const { return dir.path + "/" + name; }
  void input(const std::string& text) const { write_file(at("RES_DIR0/EXAM"), text); }
  run_result run(const std::string& stdin_text, double timeout = 60) const {
    run_result r = run_binary(KODRA_BIN, dir.path, stdin_text, timeout);
    EXPECT_FALSE(r.timed_out) << stdin_text;
    EXPECT_EQ(r.status, 0) << stdin_text
                           << r.out.substr(r.out.size() > 2000 ? r.out.size() - 2000 : 0);
    return r;
  }
  run_output output() const {
    const run_output o = parse_run_output(read_file(at("RES_DIR0/EXAM_r")));
    EXPECT_TRUE(o.ok) << read_file(at("RES_DIR0/EXAM_r"));
    return o;
  }
};

// Item 101 keeps a code under its ordinal exactly when its hull is {0}.
TEST_F(HiddenRun, LcdFilterKeepsTheCodesWithTrivialHull) {
  input(block_text({{1, 1, 1}}, 2) +                   // 1: G G^T = 1, kept
        block_text(ext_hamming, 2) +                   // 2: self-dual, dropped
        block_text({{1, 1, 0}}, 2) +                   // 3: zero column; 11 is self-orthogonal
        block_text({{1, 0, 0, 0}, {0, 0, 1, 0}}, 3) +  // 4: zero columns; G G^T = I, kept
        block_text({{1, 0, 1, 1}, {0, 1, 1, 2}}, 3) +  // 5: the tetracode, self-dual
        block_text({{1, 2}}, 5) +                      // 6: 1 + 4 = 0 over GF(5)
        block_text({{1, 1}}, 5));                      // 7: kept
  const run_result r = run("101\n10\n");
  EXPECT_EQ(read_file(at("RES_DIR0/EXAM_r")),
            "\n? 1 3 2 1 \n111\n"
            "\n? 2 4 3 4 \n1000\n0010\n"
            "\n? 1 2 5 7 \n11\n"
            "END; ALL NONEQU 0\n");
  EXPECT_NE(r.out.find("END; ALL NONEQU 0\n==  Elapsed EQU time: "), std::string::npos);
}

TEST_F(HiddenRun, GeometryRunGivesTheOrderOfThePointSetStabiliser) {
  const Rows conic_copy = {{0, 1, 1, 1, 1, 1}, {0, 4, 3, 2, 1, 0}, {1, 2, 0, 0, 2, 1}};
  input(block_text(simplex_2_3, 2) + block_text(conic_5, 5) + block_text(hexacode, 4) +
        // The conic with its columns reversed and row 1 added to row 3: equal.
        block_text(conic_copy, 5) +
        // The simplex with a repeated and a zero column: another point
        // multiset.
        block_text(
            {{0, 0, 0, 1, 1, 1, 1, 1, 0}, {0, 1, 1, 0, 0, 1, 1, 1, 0}, {1, 0, 1, 0, 1, 0, 1, 1, 0}},
            2));
  const run_result r = run("33\n10\n");
  const run_output o = output();
  ASSERT_EQ(o.blocks.size(), 4u);
  EXPECT_EQ(o.blocks[0].order, "168");
  EXPECT_EQ(o.blocks[1].order, "120");
  EXPECT_EQ(o.blocks[2].order, "720");
  // The point 7 counted twice: the stabiliser of a point in GL(3,2).
  EXPECT_EQ(o.blocks[3].order, "24");
  for (int i = 0; i < 4; ++i) EXPECT_EQ(o.blocks[i].number, i + 1);
  ASSERT_EQ(o.equivalences.size(), 1u);
  EXPECT_EQ(o.equivalences[0].input, 4);
  EXPECT_EQ(o.equivalences[0].output, 2);
  const run_frame f = parse_run_frame(r.out);
  ASSERT_TRUE(f.ok) << r.out;
  EXPECT_EQ(f.blocks, 5);
  EXPECT_EQ(f.ne, 4);
  EXPECT_EQ(f.count_lines, 1);
  // The conic's coarse group S_6 is not linear; the hexacode always takes
  // the finer structure; so do both conics.
  EXPECT_TRUE(std::regex_match(
      f.elapsed_line,
      std::regex(R"(==  Elapsed time: \d+\.\d\ds  WRONg \d+ alllpg 3 numpr 0  allaut \d+)")))
      << f.elapsed_line;
}

TEST_F(HiddenRun, GeometryRunGivesTheStabiliserOfAConicOverLargerFields) {
  // The conic {(1, t, t^2)} + (0, 0, 1) of PG(2, q) is stabilised in
  // PGammaL(3, q) by PGammaL(2, q), of order q (q^2 - 1) m for q = p^m.
  const int fields[] = {7, 8, 9, 16, 27, 32};
  std::string text;
  for (int q : fields) {
    set_field(q);
    Rows G(3);
    for (int t = 0; t < q; ++t) {
      G[0].push_back(1);
      G[1].push_back(t);
      G[2].push_back(gf_mul[t][t]);
    }
    G[0].push_back(0);
    G[1].push_back(0);
    G[2].push_back(1);
    text += block_text(G, q);
  }
  input(text);
  run("33\n10\n");
  const run_output o = output();
  ASSERT_EQ(o.blocks.size(), std::size(fields));
  for (std::size_t i = 0; i < std::size(fields); ++i) {
    const int q = fields[i];
    int p = 2;
    while (q % p != 0) ++p;
    int m = 0;
    for (int x = q; x > 1; x /= p) ++m;
    EXPECT_EQ(o.blocks[i].order, std::to_string(q * (q * q - 1) * m)) << "q = " << q;
  }
}

TEST_F(HiddenRun, GeometryRunIdentifiesACodeWithItsConjugate) {
  // An [11,3] code over GF(8) and its image under a -> a^2: its coarse
  // structure has a trivial group and is kept, so only a correspondence with
  // a field automorphism relates the two. Its points, one of them twice,
  // have a trivial stabiliser in PGammaL(3, 8) (GAP agrees).
  const std::string pair =
      "? 3 11 8\n31532254307\n15515654767\n33274057022\n"
      "? 3 11 8\n51754476503\n17717276323\n55436073044\n";
  set_field(8);
  const Rows G = {{3, 1, 5, 3, 2, 2, 5, 4, 3, 0, 7},
                  {1, 5, 5, 1, 5, 6, 5, 4, 7, 6, 7},
                  {3, 3, 2, 7, 4, 0, 5, 7, 0, 2, 2}};
  const kodra_test::semilinear_points t = kodra_test::classify_semilinear_points(G, 8);
  ASSERT_EQ(t.stabiliser, 1u);
  ASSERT_EQ(kodra_test::classify_semilinear_points(kodra_test::frobenius_image(G, 8, 1), 8).key,
            t.key);
  uint64_t repeats = 1;  // the product of the multiplicities' factorials
  for (std::size_t i = 1; i < t.key.size(); i += 2)
    for (int f = 2; f <= t.key[i]; ++f) repeats *= static_cast<uint64_t>(f);
  ASSERT_EQ(repeats, 2u);
  input(pair);

  const run_result r = run("33\n10\n");
  const run_frame f = parse_run_frame(r.out);
  ASSERT_TRUE(f.ok) << r.out;
  EXPECT_EQ(f.blocks, 2);
  EXPECT_EQ(f.ne, 1);
  const run_output o = output();
  ASSERT_EQ(o.blocks.size(), 1u);
  EXPECT_EQ(o.blocks[0].order, std::to_string(t.stabiliser));
  ASSERT_EQ(o.equivalences.size(), 1u);
  EXPECT_EQ(o.equivalences[0].input, 2);
  EXPECT_EQ(o.equivalences[0].output, 1);
  // The coarse structure was kept for both codes.
  EXPECT_NE(f.elapsed_line.find(" alllpg 0 "), std::string::npos) << f.elapsed_line;

  // Items 333 and 1 agree: one class; 333's order is that of the semilinear
  // monomial group, the scalars times the stabiliser times the exchange of
  // the two columns on one point.
  const run_frame g = parse_run_frame(run("333\n10\n").out);
  EXPECT_EQ(g.ne, 1);
  const run_output o333 = output();
  ASSERT_EQ(o333.blocks.size(), 1u);
  EXPECT_EQ(o333.blocks[0].order, std::to_string(7 * t.stabiliser * repeats));
  run("1\n10\n");
  EXPECT_TRUE(read_file(at("RES_DIR0/EXAM_r")).ends_with("END; ALL NONEQU 1\n"));
}

TEST_F(HiddenRun, GeometryRunOrderCountsTheGroupOnTheDistinctPoints) {
  // Rank 3 and more: in the coarse structure (kept here for every field but
  // GF(4), the groups on the points being induced by permutation matrices
  // and by GL(3, 2)) the order is that of the group the stabiliser in
  // PGammaL induces on the distinct points, its order divided by that of the
  // subgroup fixing every point (diagonal matrices, and the field
  // automorphisms when the points have entries in GF(p) only); GF(4) always
  // takes the structure over every point, whose group is the stabiliser.
  const Rows identity = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  struct Case {
    Rows G;
    int q;
    uint64_t stabiliser, fixing, printed;
  };
  const std::vector<Case> cases = {
      {identity, 3, 24, 4, 6},       // 2^3 3! / 2 and 2^3 / 2
      {identity, 9, 768, 128, 6},    // (8^3 3! / 8) 2 and (8^3 / 8) 2
      {identity, 4, 108, 18, 108},   // (3^3 3! / 3) 2 and (3^3 / 3) 2
      {simplex_2_3, 8, 504, 3, 168}, // PG(2, 2) in PG(2, 8): GL(3, 2) times 3
      {simplex_2_3, 4, 336, 2, 336}, // PG(2, 2) in PG(2, 4): GL(3, 2) times 2
  };
  std::string text;
  for (const Case& c : cases) {
    set_field(c.q);
    const kodra_test::semilinear_points t = kodra_test::classify_semilinear_points(c.G, c.q);
    EXPECT_EQ(t.stabiliser, c.stabiliser) << "q = " << c.q;
    EXPECT_EQ(t.fixing_every_point, c.fixing) << "q = " << c.q;
    text += block_text(c.G, c.q);
  }
  input(text);
  const run_frame f = parse_run_frame(run("33\n10\n").out);
  EXPECT_EQ(f.ne, static_cast<int>(cases.size()));
  EXPECT_NE(f.elapsed_line.find(" alllpg 2 "), std::string::npos) << f.elapsed_line;
  const run_output o = output();
  ASSERT_EQ(o.blocks.size(), cases.size());
  for (std::size_t i = 0; i < cases.size(); ++i)
    EXPECT_EQ(o.blocks[i].order, std::to_string(cases[i].printed)) << "code " << i + 1;
}

TEST_F(HiddenRun, MissingInputOpensAndEmptiesNothing) {
  // Each hidden item on a missing input: the message, the pause word, the
  // menu again, no output file. Repeated often enough that a run leaking
  // its store handles would run out of file descriptors.
  std::string stdin_text = "5\nnofile\n\n";
  for (int i = 0; i < 30; ++i)
    for (const char* item : {"333", "111", "33", "34", "101"})
      stdin_text += std::string(item) + "\nword\n";
  write_file(at("RES_DIR0/EXAM"), block_text(simplex_2_3, 2));
  stdin_text += "5\nEXAM\n\n33\n10\n";
  const run_result r = run(stdin_text);
  int messages = 0;
  for (std::size_t p = r.out.find("File with name RES_DIR0/nofile do not exist");
       p != std::string::npos; p = r.out.find("File with name RES_DIR0/nofile do not exist", p + 1))
    ++messages;
  EXPECT_EQ(messages, 150);
  EXPECT_FALSE(file_exists(at("RES_DIR0/nofile_r")));
  const run_output o = output();
  ASSERT_EQ(o.blocks.size(), 1u);
  EXPECT_EQ(o.blocks[0].order, "168");
}

TEST_F(HiddenRun, OutputThatIsTheInputIsRefused) {
  const std::string text = block_text(simplex_2_3, 2);
  input(text);
  for (const char* item : {"333", "111", "33", "34"}) {
    const run_result r = run(std::string("88\nEXAM\n") + item + "\n10\n");
    EXPECT_NE(
        r.out.find(" The file RES_DIR0/EXAM is the input file RES_DIR0/EXAM; nothing is written\n"),
        std::string::npos)
        << item;
    EXPECT_EQ(read_file(at("RES_DIR0/EXAM")), text) << item;
  }
}

// Columns of G in the order `map` (1-based): column c of the result is
// column map[c] of G.
Rows columns_taken(const Rows& G, const std::vector<int>& map) {
  Rows R(G.size());
  for (std::size_t i = 0; i < G.size(); ++i)
    for (int c : map) R[i].push_back(G[i][static_cast<std::size_t>(c - 1)]);
  return R;
}

// True when `map` is a permutation of 1..n under which G2 and G1 span the
// same code: column c of G2 is column map[c] of G1 (binary codes).
bool maps_code_onto(const std::vector<int>& map, const Rows& G2, const Rows& G1) {
  std::set<int> seen(map.begin(), map.end());
  if (map.size() != G1[0].size() || seen.size() != map.size() || *seen.begin() != 1 ||
      *seen.rbegin() != static_cast<int>(map.size()))
    return false;
  set_field(2);
  const Rows moved = columns_taken(G1, map);
  return kodra_test::gf_rank(kodra_test::stacked(G2, moved)) == kodra_test::gf_rank(G1);
}

// The generators of a section " - j   (a,b,...)(...)" as images of 1..n.
std::vector<std::vector<int>> generators_of(const std::string& section, int n) {
  std::vector<std::vector<int>> gens;
  std::istringstream in(section);
  std::string line;
  static const std::regex cycle(R"(\(([0-9,]+)\))");
  while (std::getline(in, line)) {
    if (line.rfind(" - ", 0) != 0) continue;
    std::vector<int> image(static_cast<std::size_t>(n) + 1);
    for (int c = 0; c <= n; ++c) image[static_cast<std::size_t>(c)] = c;
    for (auto it = std::sregex_iterator(line.begin(), line.end(), cycle);
         it != std::sregex_iterator(); ++it) {
      std::vector<int> points;
      std::istringstream p((*it)[1].str());
      for (std::string x; std::getline(p, x, ',');) points.push_back(std::stoi(x));
      // (x1,...,xL): x(i+1) goes to x(i), xL... x1 goes to xL.
      for (std::size_t i = 0; i < points.size(); ++i)
        image[static_cast<std::size_t>(points[(i + 1) % points.size()])] = points[i];
    }
    gens.push_back(image);
  }
  return gens;
}

// Order of the permutation group generated by `gens` on 1..n (closure).
std::size_t group_order(const std::vector<std::vector<int>>& gens, int n) {
  std::vector<int> identity(static_cast<std::size_t>(n) + 1);
  for (int c = 0; c <= n; ++c) identity[static_cast<std::size_t>(c)] = c;
  std::set<std::vector<int>> group{identity};
  std::vector<std::vector<int>> todo{identity};
  while (!todo.empty()) {
    const std::vector<int> g = todo.back();
    todo.pop_back();
    for (const auto& h : gens) {
      std::vector<int> gh(g.size());
      for (std::size_t c = 0; c < g.size(); ++c) gh[c] = h[static_cast<std::size_t>(g[c])];
      if (group.insert(gh).second) todo.push_back(gh);
    }
  }
  return group.size();
}

TEST_F(HiddenRun, CodesFileToFileWritesACodeTwiceOnce) {
  input(block_text(hamming, 2) + block_text(hamming, 2));
  const run_result r = run("333\n10\n");
  const run_output o = output();
  ASSERT_EQ(o.blocks.size(), 1u);
  EXPECT_EQ(o.blocks[0].number, 1);
  EXPECT_EQ(o.blocks[0].entries, hamming);
  EXPECT_EQ(o.blocks[0].order, "168");
  EXPECT_TRUE(o.equivalences.empty());
  const run_frame f = parse_run_frame(r.out);
  ASSERT_TRUE(f.ok) << r.out;
  EXPECT_EQ(f.blocks, 2);
  EXPECT_EQ(f.ne, 1);
  EXPECT_TRUE(std::regex_match(f.elapsed_line, std::regex(R"(==  Elapsed time: \d+\.\d\ds     )")));
  // The results file of item 1 and NONEQU are not the run's.
  EXPECT_NE(r.out.find("Calculate inequivalent codes == Start: "), std::string::npos);
}

TEST_F(HiddenRun, CheckedRunWritesGeneratorsAndTheEquivalenceLine) {
  std::mt19937 rng(5);
  set_field(2);
  const Rows copy = kodra_test::equivalent_copy(hamming, 2, rng);
  input(block_text(hamming, 2) + block_text(copy, 2));
  const run_result r = run("111\n10\n");
  const run_output o = output();
  ASSERT_EQ(o.blocks.size(), 1u);
  EXPECT_EQ(o.blocks[0].order, "168");
  // The generators are automorphisms of the code and generate its group.
  EXPECT_NE(o.blocks[0].generators.find(" |AUT|= 168 Generator of |AUT| "), std::string::npos);
  const auto gens = generators_of(o.blocks[0].generators, 7);
  ASSERT_FALSE(gens.empty());
  for (const auto& g : gens) {
    const std::vector<int> map(g.begin() + 1, g.end());
    EXPECT_TRUE(maps_code_onto(map, hamming, hamming));
  }
  EXPECT_EQ(group_order(gens, 7), 168u);
  ASSERT_EQ(o.equivalences.size(), 1u);
  EXPECT_EQ(o.equivalences[0].input, 2);
  EXPECT_EQ(o.equivalences[0].output, 1);
  EXPECT_EQ(o.equivalences[0].tr, 0);
  EXPECT_TRUE(maps_code_onto(o.equivalences[0].map, copy, hamming));
  const run_frame f = parse_run_frame(r.out);
  ASSERT_TRUE(f.ok) << r.out;
  EXPECT_EQ(f.count_lines, 2);
  EXPECT_EQ(f.blocks, 2);
  EXPECT_EQ(f.ne, 1);
  EXPECT_NE(r.out.find(f.elapsed_line + "\nokb\nokend\n"), std::string::npos);
}

TEST_F(HiddenRun, CanonicalFormsNumberEveryBlock) {
  std::mt19937 rng(11);
  set_field(2);
  const Rows copy = kodra_test::equivalent_copy(hamming, 2, rng);
  input(block_text(hamming, 2) + block_text(copy, 2) + block_text(simplex_2_3, 2));
  const run_result r = run("34\n10\n");
  const run_output o = output();
  ASSERT_EQ(o.blocks.size(), 3u);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(o.blocks[static_cast<std::size_t>(i)].number, i + 1);
  EXPECT_EQ(o.blocks[0].entries, o.blocks[1].entries);
  EXPECT_NE(o.blocks[0].entries, o.blocks[2].entries);
  for (const auto& b : o.blocks) EXPECT_EQ(b.order, "168");
  // The run's first line is its start stamp, and it prints no count line.
  EXPECT_TRUE(std::regex_search(r.out, std::regex(R"(    Choose:  Canonical form\n== Start: )")));
  const run_frame f = parse_run_frame(r.out);
  ASSERT_TRUE(f.ok);
  EXPECT_EQ(f.count_lines, 0);
}

TEST_F(HiddenRun, RefusedBlocksAreNamedAndCountedNowhere) {
  input("? 1 2 6\n11\n" + std::string("? 1 2 3\n1,12,\n") + block_text(hamming, 2) +
        block_text(hamming, 2));
  for (const char* item : {"333", "111", "33", "34"}) {
    const run_result r = run(std::string(item) + "\n10\n");
    EXPECT_NE(r.out.find(" Block 1 is over 6 elements, a field size without tables, and is "
                         "skipped\n"),
              std::string::npos)
        << item;
    EXPECT_NE(r.out.find(" Code 2 has an entry outside 0..2 and is skipped\n"), std::string::npos)
        << item;
    const run_output o = output();
    ASSERT_FALSE(o.blocks.empty()) << item;
    EXPECT_EQ(o.blocks[0].number, 1) << item;
    if (std::string(item) != "34") {
      EXPECT_EQ(o.blocks.size(), 1u) << item;
      const run_frame f = parse_run_frame(r.out);
      EXPECT_EQ(f.blocks, 4) << item;
      EXPECT_EQ(f.ne, 1) << item;
    }
    if (std::string(item) == "111") {
      ASSERT_EQ(o.equivalences.size(), 1u);
      EXPECT_EQ(o.equivalences[0].input, 4);  // ordinals count every block
    }
  }
}

TEST_F(HiddenRun, GeometryRunLeavesCoordinateLabelsToLaterRuns) {
  // The Hamming matrix and a column permutation of it: equal as codes (item
  // 1) and as 0/1 matrices (item 2).
  const std::vector<int> perm = {3, 6, 0, 5, 1, 4, 2};
  const Rows copy = kodra_test::columns_permuted(hamming, perm);
  input(block_text(hamming, 2) + block_text(copy, 2));
  // Item 33, then item 1 with print code 41 (the equivalence lines) on; then
  // item 33 and item 2.
  for (const char* after : {"3\n11\n15\n", "2\n"}) {
    run(std::string("33\n") + after + "10\n");
    const run_output o = output();
    ASSERT_EQ(o.equivalences.size(), 1u) << after << read_file(at("RES_DIR0/EXAM_r"));
    EXPECT_EQ(o.end_line, "END; ALL NONEQU 1") << after;
    EXPECT_TRUE(maps_code_onto(o.equivalences[0].map, copy, hamming)) << after;
  }
}

// The order of the stabiliser of the point multiset of G's columns (points
// of PG(k-1, q), k = 1 or 2, no zero column) in PGammaL(k, q): every pair of
// an invertible matrix and a field automorphism is tried, and the q - 1
// scalar matrices act trivially.
int semilinear_stabiliser(const Rows& G, int q) {
  set_field(q);
  int p = 2;
  while (q % p != 0) ++p;
  int degree = 0;
  for (int x = q; x > 1; x /= p) ++degree;
  auto frobenius = [p](int x, int times) {
    for (int t = 0; t < times; ++t) {
      int y = 1;
      for (int i = 0; i < p; ++i) y = gf_mul[y][x];
      x = y;
    }
    return x;
  };
  auto point = [](std::vector<int> v) {
    std::size_t j = 0;
    while (v[j] == 0) ++j;
    const int inv = gf_inv[v[j]];
    for (int& x : v) x = gf_mul[inv][x];
    return v;
  };
  const std::size_t k = G.size();
  std::map<std::vector<int>, int> points;
  for (std::size_t j = 0; j < G[0].size(); ++j) {
    std::vector<int> v;
    for (const auto& row : G) v.push_back(row[j]);
    points[point(v)] += 1;
  }
  int count = 0;
  std::vector<int> a(k * k, 0);
  for (;;) {
    const bool invertible = k == 1 ? a[0] != 0
                                   : gf_add[gf_mul[a[0]][a[3]]][gf_neg[gf_mul[a[1]][a[2]]]] != 0;
    for (int t = 0; invertible && t < degree; ++t) {
      std::map<std::vector<int>, int> image;
      for (const auto& [v, mult] : points) {
        std::vector<int> w(k, 0);
        for (std::size_t i = 0; i < k; ++i)
          for (std::size_t j = 0; j < k; ++j)
            w[i] = gf_add[w[i]][gf_mul[a[i * k + j]][frobenius(v[j], t)]];
        image[point(w)] += mult;
      }
      if (image == points) ++count;
    }
    std::size_t e = 0;
    while (e < a.size() && ++a[e] == q) a[e++] = 0;
    if (e == a.size()) break;
  }
  return count / (q - 1);
}

TEST_F(HiddenRun, GeometryRunTellsTheTwoSevenaryCodesOfRankTwoApart) {
  // Four points of PG(1,7): {0, inf, 1, 2} is harmonic, {0, inf, 1, 3}
  // equianharmonic; a third code repeats the first with a zero column and
  // its points scaled.
  const Rows harmonic = {{1, 0, 1, 1}, {0, 1, 1, 2}};
  const Rows equianharmonic = {{1, 0, 1, 1}, {0, 1, 1, 3}};
  input(block_text(harmonic, 7) + block_text(equianharmonic, 7) +
        block_text({{3, 0, 0, 2, 1}, {0, 0, 5, 2, 2}}, 7));
  run("33\n10\n");
  const run_output o = output();
  ASSERT_EQ(o.blocks.size(), 2u);
  EXPECT_EQ(semilinear_stabiliser(harmonic, 7), 8);
  EXPECT_EQ(semilinear_stabiliser(equianharmonic, 7), 12);
  EXPECT_EQ(o.blocks[0].order, "8");
  EXPECT_EQ(o.blocks[1].order, "12");
  ASSERT_EQ(o.equivalences.size(), 1u);
  EXPECT_EQ(o.equivalences[0].input, 3);
  EXPECT_EQ(o.equivalences[0].output, 1);
}

TEST_F(HiddenRun, GeometryRunOfRankAtMostTwoOverExtensionFields) {
  // Over GF(p^m) the stabiliser takes one field automorphism for the whole
  // space, also for a code on two points, which is a direct sum.
  struct Case {
    Rows G;
    int q;
  };
  const std::vector<Case> cases = {
      {{{1, 1, 0, 0}, {0, 0, 1, 1}}, 4},           // two points, twice each
      {{{1, 2, 0}, {0, 0, 3}}, 4},                 // two points, multiplicities 2 and 1
      {{{1, 0, 1}, {0, 1, 1}}, 4},                 // three points
      {{{1, 0, 1, 1, 1}, {0, 1, 1, 2, 3}}, 4},     // the whole line
      {{{1, 3}}, 4},                               // rank 1
      {{{1, 1, 0, 0}, {0, 0, 1, 5}}, 8},
      {{{1, 0, 1, 1}, {0, 1, 1, 2}}, 8},
      {{{1, 1, 0, 0, 0}, {0, 0, 1, 1, 1}}, 9},
      {{{1, 0, 1, 1}, {0, 1, 1, 3}}, 9},
      {{{1, 1, 0}, {0, 0, 7}}, 16},
  };
  std::string text;
  for (const Case& c : cases) text += block_text(c.G, c.q);
  input(text);
  run("33\n10\n");
  const run_output o = output();
  ASSERT_EQ(o.blocks.size(), cases.size());
  for (std::size_t i = 0; i < cases.size(); ++i)
    EXPECT_EQ(o.blocks[i].order, std::to_string(semilinear_stabiliser(cases[i].G, cases[i].q)))
        << "code " << i + 1;
}

TEST_F(HiddenRun, FileRunsTakeEveryWordOfTernaryCodesOfDimensionSevenAndEight) {
  // 3^7 = 2187 and 3^8 = 6561 are below 3000 * 3: the file-to-file runs list
  // every codeword of both, where item 1 lists them for k = 7 only (1000 * 3
  // > 2187) and takes the words of the information sets for k = 8. All see
  // the same two classes with the same group orders.
  set_field(3);
  std::mt19937 rng(8);
  std::string text;
  for (int k : {7, 8}) {
    const Rows G = kodra_test::random_rows(k, 16, 3, k, {}, 80 + static_cast<uint32_t>(k));
    text += block_text(G, 3) + block_text(kodra_test::equivalent_copy(G, 3, rng), 3);
  }
  input(text);
  run("9\n1\n10\n");
  const run_output item1 = output();
  EXPECT_EQ(item1.end_line, "END; ALL NONEQU 2");
  ASSERT_EQ(item1.blocks.size(), 2u);
  for (const char* item : {"333", "111"}) {
    run(std::string(item) + "\n10\n");
    const run_output o = output();
    ASSERT_EQ(o.blocks.size(), 2u) << item;
    for (std::size_t i = 0; i < 2; ++i) EXPECT_EQ(o.blocks[i].order, item1.blocks[i].order) << item;
  }
}

TEST_F(HiddenRun, CodeOfDimension64TakesTheInformationSets) {
  // 2^64: a power that wrapped at 2^64 would be 0, below 3000 * 2, and the
  // run would try to list every codeword and refuse the code. (64^11 is
  // checked in the unit test of the power.)
  set_field(2);
  input(block_text(kodra_test::random_rows(64, 70, 2, 64, {}, 64), 2));
  const run_result r = run("333\n10\n");
  const run_frame f = parse_run_frame(r.out);
  EXPECT_EQ(f.ne, 1) << r.out;
  EXPECT_EQ(output().blocks.size(), 1u);
}

TEST_F(HiddenRun, CanonicalFormsOverGF5LeaveEveryWeightToItemOne) {
  // k = 6 over GF(5): 5^6 > 1000 * 5, so the words come from the
  // information sets weight by weight. Every code over GF(5) passes the
  // divisibility test, which must not empty the list of weights.
  set_field(5);
  std::mt19937 rng(6);
  const Rows G = kodra_test::random_rows(6, 12, 5, 6, {}, 56);
  const Rows copy = kodra_test::equivalent_copy(G, 5, rng);
  input(block_text(G, 5) + block_text(copy, 5));
  const run_result r = run("34\n3\n11\n15\n10\n", 120);
  EXPECT_FALSE(r.timed_out);
  EXPECT_EQ(output().end_line, "END; ALL NONEQU 1");
}

}  // namespace
}  // namespace kodra
