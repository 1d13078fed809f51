// The codes run on files written here: group orders of codes whose groups
// mathematics gives, in both forms of the incidence matrix; the equivalence
// lines and their maps; the print options of a code; the skipped blocks; and
// state left behind by earlier runs.
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <regex>
#include <string>
#include <vector>

#include "core/field.h"
#include "core/shared_state.h"
#include "distance/mindist.h"
#include "equivalence/canon_int.h"
#include "equivalence/store.h"
#include "support/code_classes.h"
#include "support/code_families.h"
#include "support/file_run_output.h"
#include "support/codes.h"
#include "support/equivalent_codes.h"
#include "support/gf_linear.h"
#include "support/run_binary.h"
#include "support/scratch_dir.h"
#include "support/structures.h"

namespace kodra {
namespace {

using kodra_test::Rows;

[[maybe_unused]] const auto* const scratch = add_scratch_dir_environment();

struct CodeRun : ::testing::Test {
  void SetUp() override {
    form_store_init(11, 30000);
    input = work_dir + "codes";
    output_path = input + "_r";
    for (int32_t& flag : print_flags) flag = 0;
    print_flags[30] = 1;  // the group order
    real_automorphism = 0;
  }
  void TearDown() override { real_automorphism = 0; }

  // Runs the codes run on `text`; the results file.
  std::string run(const std::string& text, int real = 0) {
    write_file(input, text);
    real_automorphism = real;
    run_codes_equivalence(input);
    return read_file(output_path);
  }
  std::string input;
};

// Some runs again with the forms of large incidence matrices on small ones
// (parameter true): `mat` held by its incidences and the store's records
// holding their rows by positions. The results must be the same.
struct CodeRunForms : CodeRun, ::testing::WithParamInterface<bool> {
  void SetUp() override {
    CodeRun::SetUp();
    saved_entries = mat_sparse_min_entries;
    saved_bytes = packed_rows_limit;
    if (GetParam()) {
      mat_sparse_min_entries = 0;
      packed_rows_limit = 0;
    }
  }
  void TearDown() override {
    mat_sparse_min_entries = saved_entries;
    packed_rows_limit = saved_bytes;
    CodeRun::TearDown();
  }
  int64_t saved_entries = 0, saved_bytes = 0;
};

INSTANTIATE_TEST_SUITE_P(Forms, CodeRunForms, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& i) { return i.param ? "incidences" : "bytes"; });

bool dreadnaut_available_here() { return kodra_test::dreadnaut_available(); }

std::string block(const Rows& G, int q) { return kodra_test::code_blocks_text({G}, q); }

Rows parse_rows(const std::string& rows) {
  Rows G;
  std::vector<int> row;
  for (char c : rows) {
    if (c == '/') {
      G.push_back(row);
      row.clear();
    } else {
      row.push_back(c - '0');
    }
  }
  G.push_back(row);
  return G;
}

struct GroupCase {
  const char* name;
  Rows G;
  int q;
  // The group the normal form reports: the code's group when the words
  // stand on the rows (TRANS 0); with TRANS 1 the group induced on the
  // selected words, which leaves out the permutations of zero and of
  // proportional coordinates. Then the code's own group, which the real form
  // reports: permutations (q = 2), monomial maps (prime q), monomial maps
  // with field automorphisms (prime powers).
  const char* normal;
  int normal_trans;
  const char* real;
};

std::vector<GroupCase> group_cases() {
  using namespace kodra_test;
  return {
      {"Hamming [7,4,3]", hamming7_generator(), 2, "168", 0, "168"},                        // GL(3,2)
      {"extended Hamming [8,4,4]", parse_rows("11110000/00111100/00001111/01010101"), 2, "1344", 0,
       "1344"},                                                                      // AGL(3,2)
      {"simplex [7,3,4]", simplex_generator(3, 2), 2, "168", 0, "168"},
      {"Golay [23,12,7]", golay23_generator(), 2, "10200960", 0, "10200960"},                 // M23
      {"Golay [24,12,8]", golay24_generator(), 2, "244823040", 0, "244823040"},               // M24
      {"RM(1,4) [16,5,8]", reed_muller14_generator(), 2, "322560", 0, "322560"},             // AGL(4,2)
      {"repetition [6,1,6]", parse_rows("111111"), 2, "1", 1, "720"},                // S6
      {"ternary Golay [11,6,5]", ternary_golay11_generator(), 3, "15840", 0, "15840"},        // 2 x M11
      {"ternary Golay [12,6,6]", ternary_golay12_generator(), 3, "190080", 0, "190080"},      // 2.M12
      {"tetracode [4,2,3]", parse_rows("1011/0112"), 3, "48", 0, "48"},              // GL(2,3)
      {"zero-sum [3,2,2]", parse_rows("120/012"), 3, "12", 0, "12"},                 // 2 x S3
      {"ternary [4,2] with a zero coordinate", parse_rows("1001/0101"), 3, "12", 1, "24"},
      {"ternary repetition [3,1,3]", parse_rows("111"), 3, "2", 1, "12"},            // scalars, 2^3 x S3 / 2
      {"hexacode [6,3,4]", hexacode_generator(), 4, "2160", 0, "2160"},                        // 3.S6 with Frobenius
      {"MDS [4,2,3] over GF(4)", parse_rows("1011/0112"), 4, "72", 0, "72"},
      {"simplex [5,2,4] over GF(4)", simplex_generator(2, 4), 4, "360", 0, "360"},        // GammaL(2,4)
      {"simplex [21,3,16] over GF(4)", simplex_generator(3, 4), 4, "362880", 0, "362880"},  // GammaL(3,4)
      {"simplex [6,2,5] over GF(5)", simplex_generator(2, 5), 5, "480", 1, "480"},        // GL(2,5)
      {"Reed-Solomon [5,2,4] over GF(5)", parse_rows("11111/01234"), 5, "80", 1, "80"},
      {"conic [6,3,4] over GF(5)", parse_rows("111110/012340/014411"), 5, "480", 0, "480"},
      {"simplex [9,2,8] over GF(8)", simplex_generator(2, 8), 8, "10584", 1, "10584"},    // GammaL(2,8)
      {"simplex [10,2,9] over GF(9)", simplex_generator(2, 9), 9, "11520", 1, "11520"},   // GammaL(2,9)
      // Two selected words (the rows) and nine coordinates: the points (1:0)
      // and (0:1) three times each and (1:1), (1:w), (1:w^2) once. Its group:
      // 3 scalars times the stabiliser S2 x S3 of the two triple points in
      // PGammaL(2,4) = S5, times 3! 3! for the repeated coordinates.
      {"[9,2] over GF(4) with two triple points", parse_rows("111000111/000111123"), 4, "1296", 0, "1296"},
      // The like over GF(8), (1:0) and (0:1) three times each and every
      // (1:t), t != 0, once: the two words on the columns see 7 scalars times
      // the maps t -> ct, c/t and the field automorphisms of PGammaL(2,8)
      // that keep {0, infinity}: 7 * 14 * 3; the real form adds 3! 3!.
      {"[13,2] over GF(8) with two triple points",
       Rows{{1, 1, 1, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1}, {0, 0, 0, 1, 1, 1, 1, 2, 3, 4, 5, 6, 7}}, 8, "294", 1, "10584"},
      // The like over GF(7), (1:0) and (0:1) twice each and every (1:t),
      // t != 0: the words on the columns, the group induced on them: 6 scalars
      // times the stabiliser of {0, infinity} and of the sixth roots of 1 in
      // PGL(2, 7), of order 2 x 6 (t -> ct, t -> c/t); the real form adds
      // the 2! 2! permutations of the repeated coordinates.
      {"[10,2] over GF(7) with two double points", parse_rows("1100111111/0011124365"), 7, "72", 1, "288"},
      // Small and degenerate codes. [5,1] over GF(3): 5! permutations, the
      // scalar of the word, and the scalars that keep it: 5! * 2.
      {"ternary [5,1] 12121", parse_rows("12121"), 3, "2", 1, "240"},
      {"the whole space GF(2)^3", parse_rows("100/010/001"), 2, "6", 0, "6"},  // S3; as many words as coordinates
      {"[1,1] over GF(7)", parse_rows("3"), 7, "6", 1, "6"},                   // the scalars
      // Rows 1 + 2 = 3: the code {0, 1100, 0011, 1111}, its group the 8
      // permutations that keep the pairs {1,2}, {3,4}; the two selected words
      // see only the exchange of the pairs.
      {"binary [4,2] from three dependent rows", parse_rows("1100/0011/1111"), 2, "2", 1, "8"},
      // The [3,2] code with columns e1, e2, e1 + e2 (group 12, its dual is a
      // repetition code) and two zero coordinates (2! * 2^2).
      {"ternary [5,2] with two zero columns", parse_rows("10100/01100"), 3, "12", 1, "96"},
      {"zero code of length 4 over GF(5)", parse_rows("0000/0000"), 5, "6144", 0, "6144"},  // 4! 4^4
      // One automorphism of the field for all coordinates: 4! 3^4 2.
      {"zero code of length 4 over GF(4)", parse_rows("0000/0000"), 4, "3888", 0, "3888"},
      {"zero code of length 3 over GF(64)", parse_rows("000/000"), 64, "9001692", 0, "9001692"},  // 3! 63^3 6
      // The hexacode (3.S6 with the field's automorphism, 2160) and a zero
      // coordinate with its 3 scalars; one automorphism of the field.
      {"hexacode and a zero column", Rows{{1, 0, 0, 1, 2, 2, 0}, {0, 1, 0, 2, 1, 2, 0}, {0, 0, 1, 2, 2, 1, 0}}, 4,
       "6480", 0, "6480"},
  };
}

// The [q+1, 2] simplex code over every field, its columns all the points of
// the projective line: its group is GammaL(2, q), of order
// (q^2 - 1)(q^2 - q) m for q = p^m. Its q + 1 words of weight q span it, as
// many as coordinates: from GF(5) on the normal form puts them on the
// columns (the group they see is the whole group again).
TEST_P(CodeRunForms, ProjectiveLineOverEveryField) {
  const int fields[] = {2,  3,  4,  5,  7,  8,  9,  11, 13, 16, 17, 19, 23, 25,
                        27, 29, 31, 32, 37, 41, 43, 47, 49, 53, 59, 61, 64};
  std::string text;
  for (int q : fields) {
    Rows G(2);
    for (int t = 0; t < q; ++t) {
      G[0].push_back(1);
      G[1].push_back(t);
    }
    G[0].push_back(0);
    G[1].push_back(1);
    text += block(G, q);
  }
  for (int real : {0, 1}) {
    const auto lines = kodra_test::group_order_lines(run(text, real));
    ASSERT_EQ(lines.size(), std::size(fields)) << "form " << real;
    for (std::size_t i = 0; i < lines.size(); ++i) {
      const uint64_t q = static_cast<uint64_t>(fields[i]);
      const uint64_t p = static_cast<uint64_t>(charq[q]);
      uint64_t m = 0;
      for (uint64_t t = 1; t < q; t *= p) ++m;
      const uint64_t order = (q * q - 1) * (q * q - q) * m;
      const int trans = real == 0 && q >= 5 ? 1 : 0;
      EXPECT_EQ(lines[i].first, std::to_string(order)) << "q " << q << " form " << real;
      EXPECT_EQ(lines[i].second, trans) << "q " << q << " form " << real;
    }
  }
}

// Codes over GF(64) in comma form (parse_rows reads digits only).
TEST_P(CodeRunForms, GroupOrdersOverGF64) {
  // The [4,2,3] code of the points (1:0), (0:1), (1:x), (1:1+x+...+x^5):
  // 63 scalars times the four double transpositions of the points, which
  // keep their cross-ratio; nothing else in PGammaL(2, 64) keeps the set
  // (counted by enumerating the monomial maps with field automorphisms).
  // Its 4 words of weight 3, as many as coordinates, stand on the columns of
  // the normal form and see the whole group.
  // The [3,1] code (1, 0, 63): in the real form its monomial maps are the
  // 2 * 63 of coordinates 1 and 3 (kept or exchanged, one scalar) times the 63
  // scalars of the zero coordinate, and each of the 6 automorphisms of the
  // field, applied to the whole code, keeps it (63^(2^i) is a multiple of
  // 63): 2 * 63 * 63 * 6. The one word of the normal form sees its 63
  // multiples and the 6 automorphisms of the field.
  const std::string text = "? 2 4 64\n1,0,1,1,\n0,1,2,63,\n? 1 3 64\n1,0,63,\n";
  for (int real : {0, 1}) {
    const auto lines = kodra_test::group_order_lines(run(text, real));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], (std::pair<std::string, int>{"252", real == 0 ? 1 : 0})) << "form " << real;
    EXPECT_EQ(lines[1], (std::pair<std::string, int>{real == 0 ? "378" : "47628", real == 0 ? 1 : 0}))
        << "form " << real;
  }
}

TEST_P(CodeRunForms, GroupOrdersOfKnownCodesInBothForms) {
  const std::vector<GroupCase> cases = group_cases();
  std::string text;
  for (const GroupCase& c : cases) text += block(c.G, c.q);
  for (int real : {0, 1}) {
    const auto lines = kodra_test::group_order_lines(run(text, real));
    ASSERT_EQ(lines.size(), cases.size()) << "form " << real;
    EXPECT_EQ(NONEQU, static_cast<int>(cases.size()));
    for (std::size_t i = 0; i < cases.size(); ++i) {
      const GroupCase& c = cases[i];
      if (real == 0) {
        EXPECT_EQ(lines[i].first, c.normal) << c.name;
        EXPECT_EQ(lines[i].second, c.normal_trans) << c.name;
      } else {
        EXPECT_EQ(lines[i].first, c.real) << c.name << " (real form)";
        EXPECT_EQ(lines[i].second, 0) << c.name << " (real form)";
      }
    }
  }
}

Rows direct_sum(const Rows& A, const Rows& B) {
  Rows S;
  const std::size_t na = A[0].size(), nb = B[0].size();
  for (const auto& row : A) {
    S.push_back(row);
    S.back().resize(na + nb, 0);
  }
  for (const auto& row : B) {
    std::vector<int> r(na, 0);
    r.insert(r.end(), row.begin(), row.end());
    S.push_back(r);
  }
  return S;
}

TEST_P(CodeRunForms, LookAlikesSeparatedConjugatesJoined) {
  // e8 + e8 and d16+: self-dual doubly-even [16,8,4] codes with the same
  // weight enumerator 1 + 28y^4 + 198y^8 + 28y^12 + y^16, not equivalent;
  // groups 2 * 1344^2 and 5160960 (GAP/GUAVA).
  const Rows e8 = parse_rows("11110000/00111100/00001111/01010101");
  Rows d16;
  for (int i = 0; i < 7; ++i) {
    std::vector<int> row(16, 0);
    for (int j = 0; j < 4; ++j) row[static_cast<std::size_t>(2 * i + j)] = 1;
    d16.push_back(row);
  }
  d16.push_back(parse_rows("0101010101010101")[0]);
  auto lines = kodra_test::group_order_lines(run(block(direct_sum(e8, e8), 2) + block(d16, 2)));
  EXPECT_EQ(NONEQU, 2);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].first, "3612672");
  EXPECT_EQ(lines[1].first, "5160960");

  // Zero codes over different fields are never equivalent, whatever their
  // lengths: 24 binary, 12 ternary, 6 over GF(5), 4 over GF(7) coordinates.
  const std::string zeros = block(Rows(2, std::vector<int>(24, 0)), 2) + block(Rows(2, std::vector<int>(12, 0)), 3) +
                            block(Rows(2, std::vector<int>(6, 0)), 5) + block(Rows(2, std::vector<int>(4, 0)), 7);
  for (int real : {0, 1}) {
    run(zeros + zeros, real);
    EXPECT_EQ(NONEQU, 4) << "form " << real;
  }

  // Over GF(7) the [4,2,3] codes of cross-ratio classes {2, 4, 6} and {3, 5}.
  run(block(parse_rows("1011/0112"), 7) + block(parse_rows("1011/0113"), 7));
  EXPECT_EQ(NONEQU, 2);

  // Over GF(4) a code and its conjugate (2 <-> 3) are not monomially
  // equivalent, but the run decides equivalence up to the field's
  // automorphism: one class. The sum of two copies of the code and the sum
  // of the code and its conjugate are not equivalent (nauty, below): the
  // automorphism applies to the whole code.
  const Rows c1 = parse_rows("1001111111/0111112222");
  const Rows c2 = parse_rows("1001111111/0111113333");
  for (int real : {0, 1}) {
    run(block(c1, 4) + block(c2, 4), real);
    EXPECT_EQ(NONEQU, 1) << "form " << real;
    run(block(direct_sum(c1, c1), 4) + block(direct_sum(c1, c2), 4) + block(direct_sum(c2, c2), 4) +
            block(direct_sum(c2, c1), 4),
        real);
    EXPECT_EQ(NONEQU, 2) << "form " << real;
  }
  if (dreadnaut_available_here()) {
    set_field(4);
    const auto keys = kodra_test::monomial_class_keys({c1, c2}, 4);
    EXPECT_NE(keys[0], keys[1]) << "the conjugates must be monomially inequivalent";
    const auto sums = kodra_test::semilinear_class_keys(
        {direct_sum(c1, c1), direct_sum(c1, c2), direct_sum(c2, c2), direct_sum(c2, c1)}, 4);
    EXPECT_NE(sums[0], sums[1]);
    EXPECT_EQ(sums[0], sums[2]);
    EXPECT_EQ(sums[1], sums[3]);
  }

  // Over GF(16) the [4,2,3] code A of the points 0, infinity, 1, x and its
  // conjugate A' (x -> x^2, the point x^2): their cross-ratios lie in other
  // orbits, so A and A' are not monomially equivalent, and A + A is not
  // A + A' under one automorphism of the field. Both forms keep them apart.
  const Rows a = {{1, 0, 1, 1}, {0, 1, 1, 2}}, a2 = {{1, 0, 1, 1}, {0, 1, 1, 4}};
  set_field(16);
  const auto line = kodra_test::projective_line_class_keys({a, a2}, 16, false);
  EXPECT_NE(line[0], line[1]);
  const std::string sums = block(direct_sum(a, a), 16) + block(direct_sum(a, a2), 16);
  for (int real : {0, 1}) {
    run(sums, real);
    EXPECT_EQ(NONEQU, 2) << "form " << real;
  }
}

struct EquivalenceLine {
  int input = 0, output = 0, tr = -1;
  std::map<int, int> map;  // coordinate of the input -> of the stored code
};

std::vector<EquivalenceLine> equivalence_lines(const std::string& text) {
  std::vector<EquivalenceLine> lines;
  const std::regex head(R"(\n (\d+) from input file  equivalent to ->> (\d+) from output file TR -(\d)\n PERM COL\n([^\n]*)\n)");
  const std::regex pair(R"( (\d+) -> (\d+) ;)");
  for (auto it = std::sregex_iterator(text.begin(), text.end(), head); it != std::sregex_iterator(); ++it) {
    EquivalenceLine e;
    e.input = std::stoi((*it)[1].str());
    e.output = std::stoi((*it)[2].str());
    e.tr = std::stoi((*it)[3].str());
    const std::string pairs = (*it)[4].str();
    for (auto p = std::sregex_iterator(pairs.begin(), pairs.end(), pair); p != std::sregex_iterator(); ++p)
      e.map[std::stoi((*p)[1].str())] = std::stoi((*p)[2].str());
    lines.push_back(e);
  }
  return lines;
}

bool same_row_space(const Rows& A, const Rows& B, int q) {
  set_field(q);
  const int r = kodra_test::rank_of(A, q);
  return r == kodra_test::rank_of(B, q) && r == kodra_test::rank_of(kodra_test::stacked(A, B), q);
}

TEST_F(CodeRun, SameCodeTwiceGivesTheEquivalenceLineOnlyWithCode41) {
  const std::string text = block(kodra_test::hamming7_generator(), 2) + block(kodra_test::hamming7_generator(), 2);
  print_flags[0] = 1;
  std::string out = run(text);
  EXPECT_EQ(NONEQU, 1);
  EXPECT_NE(out.find("\n? 4 7 2 1   "), std::string::npos) << out;
  EXPECT_TRUE(equivalence_lines(out).empty()) << out;
  for (int32_t& flag : print_flags) flag = 0;
  out = run(text);
  EXPECT_EQ(out, "END; ALL NONEQU 1\n");
  print_flags[40] = 1;
  out = run(text);
  const auto lines = equivalence_lines(out);
  ASSERT_EQ(lines.size(), 1u) << out;
  EXPECT_EQ(lines[0].input, 2);
  EXPECT_EQ(lines[0].output, 1);
  EXPECT_EQ(lines[0].tr, 0);
  EXPECT_EQ(lines[0].map.size(), 7u);
}

// Codes with repeated points (random [n,k] generators over few points) and
// equivalent copies of them, in both forms of the incidence matrix: with the
// group order, the generators by columns and rows, both orbits and the
// equivalence lines, the results file of the run whose large-matrix forms
// are forced on these small codes (`mat` by its incidences, the store's
// records by positions) equals the ordinary run's byte for byte.
TEST_F(CodeRun, LargeMatrixFormsGiveTheSameResultsFile) {
  std::mt19937 rng(2027);
  std::string text;
  for (int q : {3, 4, 5, 7, 8, 9, 25, 64}) {
    set_field(q);
    for (const int n : {9, 14}) {
      Rows points = kodra_test::uniform_rows(2, 4, q, rng);
      Rows G(2);
      for (int j = 0; j < n; ++j) {  // every coordinate a multiple of one of four points
        const int p = static_cast<int>(rng() % 4);
        const int scale = 1 + static_cast<int>(rng() % static_cast<unsigned>(q - 1));
        for (int r = 0; r < 2; ++r)
          G[static_cast<std::size_t>(r)].push_back(
              gf_mul[points[static_cast<std::size_t>(r)][static_cast<std::size_t>(p)]][scale]);
      }
      G[0][0] = 1;  // rank 2 in every case
      G[1][0] = 0;
      G[0][1] = 0;
      G[1][1] = 1;
      text += block(G, q) + block(kodra_test::equivalent_copy(G, q, rng), q);
    }
  }
  for (int32_t code : {31, 32, 33, 34, 35, 41}) print_flags[code - 1] = 1;
  for (int real : {0, 1}) {
    const std::string ordinary = run(text, real);
    const int classes = NONEQU;
    const int64_t saved_entries = mat_sparse_min_entries, saved_bytes = packed_rows_limit;
    mat_sparse_min_entries = 0;
    packed_rows_limit = 0;
    const std::string forced = run(text, real);
    mat_sparse_min_entries = saved_entries;
    packed_rows_limit = saved_bytes;
    EXPECT_EQ(forced, ordinary) << "form " << real;
    EXPECT_EQ(NONEQU, classes);
    EXPECT_LE(classes, 16) << "every copy is equivalent to its code";
  }
}

// Over GF(2) the map of an equivalence line moves coordinate c of the input
// code to coordinate map[c] of the stored one: the moved code has the
// stored code's row space. Random codes in both orientations (words on the
// rows, or coordinates when fewer words than coordinates are selected),
// with dependent rows added.
TEST_F(CodeRun, BinaryEquivalenceMapsGiveTheStoredRowSpace) {
  print_flags[40] = 1;
  std::mt19937 rng(11);
  set_field(2);
  int orientations[2] = {0, 0};
  for (int t = 0; t < 24; ++t) {
    const int n = 8 + t % 9;
    const int k = t % 2 == 0 ? 3 : 2 + t % 5;
    Rows G = kodra_test::uniform_rows(k, n, 2, rng);
    if (t % 3 == 0)  // repeated coordinates: few distinct words, coordinates on the rows
      for (int j = n / 2; j < n; ++j)
        for (auto& row : G) row[static_cast<std::size_t>(j)] = row[static_cast<std::size_t>(j - n / 2)];
    const Rows H = kodra_test::random_monomial_image(G, 2, t % 2, rng);
    const auto lines = equivalence_lines(run(block(G, 2) + block(H, 2)));
    ASSERT_EQ(lines.size(), 1u) << "case " << t;
    const EquivalenceLine& e = lines[0];
    orientations[e.tr] += 1;
    ASSERT_EQ(static_cast<int>(e.map.size()), n) << "case " << t;
    Rows moved(H.size(), std::vector<int>(static_cast<std::size_t>(n), 0));
    for (const auto& [from, to] : e.map)
      for (std::size_t r = 0; r < H.size(); ++r)
        moved[r][static_cast<std::size_t>(to - 1)] = H[r][static_cast<std::size_t>(from - 1)];
    EXPECT_TRUE(same_row_space(moved, G, 2)) << "case " << t << " TR " << e.tr;
  }
  EXPECT_GT(orientations[0], 0);
  EXPECT_GT(orientations[1], 0);
}

// Over GF(3) with the words on the rows a coordinate owns two columns of
// the incidence matrix, for the values 2 and 1 of its entries in the
// selected words; the map sends the pair of an input coordinate to the pair
// of its stored coordinate, swapped when the coordinate is scaled by 2. The
// marker column of the tie rows is not listed.
TEST_P(CodeRunForms, TernaryMapsGiveTheCoordinatesAndTheirScalars) {
  print_flags[40] = 1;
  std::mt19937 rng(5);
  set_field(3);
  int checked = 0;
  for (int t = 0; t < 12; ++t) {
    const int n = 6 + t % 3;
    Rows G = kodra_test::uniform_rows(4, n, 3, rng);
    const Rows H = kodra_test::random_monomial_image(G, 3, t % 2, rng);
    const auto lines = equivalence_lines(run(block(G, 3) + block(H, 3)));
    ASSERT_EQ(lines.size(), 1u) << "case " << t;
    const EquivalenceLine& e = lines[0];
    if (e.tr != 0) continue;  // words on the columns: the map lists rows
    ASSERT_EQ(static_cast<int>(e.map.size()), 2 * n) << "case " << t;
    Rows moved(H.size(), std::vector<int>(static_cast<std::size_t>(n), 0));
    for (int j = 1; j <= n; ++j) {
      const int to = e.map.at(2 * j - 1);  // the column of value 2
      const int stored = (to + 1) / 2;
      EXPECT_EQ(e.map.at(2 * j), to % 2 == 1 ? to + 1 : to - 1) << "case " << t;
      const int scalar = to % 2 == 1 ? 1 : 2;
      for (std::size_t r = 0; r < H.size(); ++r)
        moved[r][static_cast<std::size_t>(stored - 1)] = gf_mul[scalar][H[r][static_cast<std::size_t>(j - 1)]];
    }
    EXPECT_TRUE(same_row_space(moved, G, 3)) << "case " << t;
    checked += 1;
  }
  EXPECT_GE(checked, 6);
}

TEST_F(CodeRun, CodeOptionsWriteTheDataOfTheCode) {
  for (int code : {1, 2, 4, 5, 11, 12, 13}) print_flags[code - 1] = 1;
  // Hamming [7,4]: all codewords listed, the whole spectrum.
  std::string out = run(block(kodra_test::hamming7_generator(), 2));
  EXPECT_NE(out.find(" k=  4 \n"), std::string::npos) << out;
  EXPECT_NE(out.find(" d=  3  \n"), std::string::npos) << out;
  EXPECT_NE(out.find(" Weight spectrum: \n  3^7   4^7   7^1 "), std::string::npos) << out;
  EXPECT_NE(out.find("\n ==  Generating set of codewords:   \n"), std::string::npos) << out;
  // Golay [24,12]: the information-set source, two disjoint information
  // sets; its 759 words of weight 8 span it, so the spectrum stops there.
  out = run(block(kodra_test::golay24_generator(), 2));
  EXPECT_NE(out.find(" k=  12 \n"), std::string::npos) << out;
  EXPECT_NE(out.find(" Information sets:\n  1:"), std::string::npos) << out;
  EXPECT_NE(out.find(" Generetor matrices with different information sets:\n "), std::string::npos) << out;
  EXPECT_NE(out.find("matrix No 2"), std::string::npos) << out;
  EXPECT_NE(out.find(" d=  8  \n"), std::string::npos) << out;
  EXPECT_NE(out.find(" Weight spectrum: \n  8^759 "), std::string::npos) << out;
  // Over GF(5) the generating set is a matrix block of the selected words:
  // for the Reed-Solomon [5,2,4] code its 5 classes of weight 4.
  out = run(block(parse_rows("11111/01234"), 5));
  EXPECT_NE(out.find("\n ==  Generating set of codewords:   \n\n? 5 5 5 "), std::string::npos) << out;
  EXPECT_NE(out.find(" Weight spectrum: \n  4^20   5^4 "), std::string::npos) << out;
}

TEST_F(CodeRun, BlocksOutsideTheFieldOrTooLargeAreSkipped) {
  testing::internal::CaptureStdout();
  // Block 1 has the entry 12 over GF(11); block 3 is block 2 again.
  std::string out = run("? 1 3 11\n1,12,3,\n" + block(parse_rows("1011/0112"), 3) +
                        block(parse_rows("1011/0112"), 3));
  std::string console = testing::internal::GetCapturedStdout();
  EXPECT_NE(console.find(" Code 1 has an entry outside 0..10 and is skipped\n"), std::string::npos) << console;
  EXPECT_EQ(NONEQU, 1);
  print_flags[40] = 1;
  out = run("? 1 3 11\n1,12,3,\n" + block(parse_rows("1011/0112"), 3) + block(parse_rows("1011/0112"), 3));
  EXPECT_NE(out.find("\n 3 from input file  equivalent to ->> 1 from output file"), std::string::npos) << out;

  // The real form over GF(64) needs 126 columns per coordinate and 6 F
  // columns: from length 10403 on the matrix would pass MAXH - 1 columns.
  std::string wide = "? 1 10403 64\n";
  for (int j = 0; j < 10403; ++j) wide += "1,";
  wide += "\n";
  testing::internal::CaptureStdout();
  out = run(wide + block(parse_rows("11"), 2), 1);
  console = testing::internal::GetCapturedStdout();
  EXPECT_NE(console.find(" Code 1 needs 1310784 columns in its incidence matrix (limit 1310719) and is skipped\n"),
            std::string::npos)
      << console.substr(0, 2000);
  EXPECT_EQ(NONEQU, 1);
}

TEST_F(CodeRun, StateOfEarlierRunsIsNotInherited) {
  // A GF(5) [12,6] code and an image take the information-set source in
  // byte mode, which reads the weight list; a q = 3 code first leaves the
  // marker column of its tie rows behind.
  print_flags[40] = 1;
  std::mt19937 rng(3);
  set_field(5);
  const Rows G = kodra_test::uniform_rows(6, 12, 5, rng);
  const std::string text = block(parse_rows("1011/0112"), 3) + block(G, 5) +
                           block(kodra_test::random_monomial_image(G, 5, 1, rng), 5);
  const std::string clean = run(text);
  ASSERT_EQ(NONEQU, 2);
  tr_flag = 1;
  marker_cols = 1;
  point_labels = 1;
  geometry_check = 1;
  invt.addinp = 1;
  class_mode = 0;
  qmat_init(weight_list, 0, 12, 5);  // admits no weight
  for (int w = 0; w <= 12; ++w) weight_list.a[0][w] = 0;
  EXPECT_EQ(run(text), clean);
  EXPECT_EQ(weight_list.mem, 0);
  EXPECT_EQ(invt.addinp, 0);

  // The matrices run after a codes run that ended on a ternary code lists
  // every column of its matrices.
  run(block(parse_rows("1011/0112"), 3));
  write_file(input, "? 1 2 2\n11\n? 1 2 2\n11\n");
  run_matrices_equivalence(input);
  const auto lines = equivalence_lines(read_file(output_path));
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].map.size(), 2u);
}

}  // namespace
}  // namespace kodra
