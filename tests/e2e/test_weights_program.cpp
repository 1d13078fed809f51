// The weights-and-distance program driven through kodra-launcher over a file
// of codes whose spectra and distances are known from the literature (or
// follow from their structure), each run in a fresh folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "core/field.h"
#include "core/text_format.h"
#include "support/codes.h"
#include "support/gf_linear.h"
#include "support/qmat_blocks.h"
#include "support/run_binary.h"

namespace kodra {
namespace {

using kodra_test::Rows;
using Spectrum = std::map<int, uint64_t>;  // weight -> number of codewords

struct known_code {
  std::string name;
  Rows G;
  int q;
  int d;
  Spectrum A;  // true counts of the non-zero codewords
};

Rows rows_of_text(const std::vector<std::string>& lines) {
  Rows G;
  for (const std::string& line : lines) {
    std::vector<int> row;
    for (char c : line) row.push_back(c - '0');
    G.push_back(row);
  }
  return G;
}

// The file's codes in order (ordinal i + 1), with the block of no rows as
// ordinal 6 in between.
const std::vector<known_code>& famous() {
  static const std::vector<known_code> codes = {
      {"Hamming [7,4,3]", kodra_test::hamming7_generator(), 2, 3, {{3, 7}, {4, 7}, {7, 1}}},
      {"Golay [23,12,7]", kodra_test::golay23_generator(), 2, 7,
       {{7, 253}, {8, 506}, {11, 1288}, {12, 1288}, {15, 506}, {16, 253}, {23, 1}}},
      {"Golay [24,12,8]", kodra_test::golay24_generator(), 2, 8,
       {{8, 759}, {12, 2576}, {16, 759}, {24, 1}}},
      {"RM(1,4) [16,5,8]", kodra_test::reed_muller14_generator(), 2, 8, {{8, 30}, {16, 1}}},
      // Three rows, the third their sum, and a zero column: the code is
      // {0, 11000, 01100, 10100} padded.
      {"dependent [5,2,2]", rows_of_text({"11000", "01100", "10100"}), 2, 2, {{2, 3}}},
      {"ternary Golay [11,6,5]", kodra_test::ternary_golay11_generator(), 3, 5,
       {{5, 132}, {6, 132}, {8, 330}, {9, 110}, {11, 24}}},
      {"ternary Golay [12,6,6]", kodra_test::ternary_golay12_generator(), 3, 6,
       {{6, 264}, {9, 440}, {12, 24}}},
      {"tetracode [4,2,3]", rows_of_text({"1011", "0112"}), 3, 3, {{3, 8}}},
      {"hexacode [6,3,4]", kodra_test::hexacode_generator(), 4, 4, {{4, 45}, {6, 18}}},
      // Every non-zero word of a simplex code has weight q^(k-1).
      {"simplex [31,3] over GF(5)", kodra_test::simplex_generator(3, 5), 5, 25, {{25, 124}}},
      // MDS [4,2,3] over GF(7): A3 = C(4,3)(q-1), A4 = q^2 - 1 - A3.
      {"MDS [4,2,3] over GF(7)", rows_of_text({"1011", "0112"}), 7, 3, {{3, 24}, {4, 24}}},
      // MDS [3,2,2] over GF(8): A2 = C(3,2)(q-1), A3 = q^2 - 1 - A2.
      {"MDS [3,2,2] over GF(8)", rows_of_text({"101", "011"}), 8, 2, {{2, 21}, {3, 42}}},
  };
  return codes;
}

// Ordinal in the file of famous()[i]: the block of no rows is number 6.
int ordinal_of(std::size_t i) { return i < 5 ? static_cast<int>(i) + 1 : static_cast<int>(i) + 2; }

std::string block_text(const known_code& c) {
  std::string s = "\n" + c.name + "\n? " + std::to_string(c.G.size()) + " " +
                  std::to_string(c.G[0].size()) + " " + std::to_string(c.q) + " " + c.name + "\n";
  for (const auto& row : c.G) {
    for (int x : row) s += static_cast<char>('0' + x);
    s += "\n";
  }
  return s;
}

std::string famous_file() {
  std::string s = "Codes with known weight distributions\n";
  for (std::size_t i = 0; i < famous().size(); ++i) {
    if (i == 5) s += "\n? 0 9 2 a block without rows\n";
    s += block_text(famous()[i]);
  }
  return s;
}

// The "w<sep>A" pairs after every `marker` of `text`, one spectrum per marker.
std::vector<Spectrum> spectra_after(const std::string& text, const std::string& marker,
                                    const std::string& sep) {
  std::vector<Spectrum> out;
  for (std::size_t at = text.find(marker); at != std::string::npos;
       at = text.find(marker, at + 1)) {
    Spectrum s;
    std::size_t p = at + marker.size();
    for (;;) {
      const std::size_t start = text.find_first_not_of(" \n", p);
      if (start == std::string::npos || !std::isdigit(static_cast<unsigned char>(text[start])))
        break;
      std::size_t used = 0;
      const int w = std::stoi(text.substr(start), &used);
      if (text.compare(start + used, sep.size(), sep) != 0) break;
      const std::size_t value_at = start + used + sep.size();
      const uint64_t a = std::stoull(text.substr(value_at), &used);
      s[w] = a;
      p = value_at + used;
    }
    out.push_back(s);
  }
  return out;
}

// Every codeword of G (all q^k messages) over the system's field tables.
std::set<std::vector<int>> all_codewords(const Rows& G, int q) {
  EXPECT_TRUE(set_field(q));
  const std::size_t k = G.size(), n = G[0].size();
  std::set<std::vector<int>> words;
  std::vector<int> u(k, 0);
  for (;;) {
    std::vector<int> w(n, 0);
    for (std::size_t r = 0; r < k; ++r)
      for (std::size_t j = 0; j < n; ++j) w[j] = gf_add[w[j]][gf_mul[u[r]][G[r][j]]];
    words.insert(w);
    std::size_t r = 0;
    while (r < k && ++u[r] == q) u[r++] = 0;
    if (r == k) break;
  }
  return words;
}

int count_of(const std::string& text, const std::string& what) {
  int n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
    ++n;
  return n;
}

int weight(const std::vector<int>& w) {
  int s = 0;
  for (int x : w) s += x != 0;
  return s;
}

// w scaled so that its first non-zero entry is 1.
std::vector<int> normalised(std::vector<int> w) {
  std::size_t j = 0;
  while (j < w.size() && w[j] == 0) ++j;
  if (j == w.size()) return w;
  const int inv = gf_inv[w[j]];
  for (int& x : w) x = gf_mul[inv][x];
  return w;
}

// The blocks of `text` in order; a block of no rows gives a record of m = 0.
std::vector<qmat> blocks_with_empty(const std::string& text) {
  std::vector<qmat> blocks;
  std::FILE* f = fmemopen(const_cast<char*>(text.data()), text.size(), "r");
  block_reader in{f};
  in.empty_ok = true;
  for (qmat b; read_next_qmat(in, b);) {
    if (in.empty) b.m = 0;
    blocks.push_back(std::move(b));
    b = qmat{};
  }
  std::fclose(f);
  return blocks;
}

Spectrum classes_of(const Spectrum& A, int q) {
  Spectrum B;
  for (const auto& [w, a] : A) B[w] = a / static_cast<uint64_t>(q - 1);
  return B;
}

Spectrum up_to(const Spectrum& A, int top) {
  Spectrum B;
  for (const auto& [w, a] : A)
    if (w <= top) B[w] = a;
  return B;
}

struct WeightsProgram : ::testing::Test {
  temp_dir dir;
  std::string at(const std::string& name) const { return dir.path + "/" + name; }
  void SetUp() override {
    std::filesystem::create_directory(at("RES_DIR"));
    write_file(at("RES_DIR/EXAM"), famous_file());
  }
  // The weights program's item `item` (with the lines that follow it), then
  // Exit and the launcher's Exit.
  run_result run_item(const std::string& item) {
    run_result r = run_binary(KODRA_LAUNCHER_BIN, dir.path, "2\n" + item + "11\n4\n", 120);
    EXPECT_FALSE(r.timed_out) << item;
    EXPECT_EQ(r.status, 0) << item;
    return r;
  }
  std::string output() const { return read_file(at("RES_DIR/EXAM_r")); }
};

TEST_F(WeightsProgram, SpectrumCountGivesTheKnownDistributions) {
  const run_result r = run_item("1\n");
  EXPECT_NE(r.out.find(" Code 6 has no rows and is skipped\n"), std::string::npos);
  const std::string out = output();
  const std::vector<Spectrum> got = spectra_after(out, " Weight spectrum: \n", "^");
  ASSERT_EQ(got.size(), famous().size());
  for (std::size_t i = 0; i < famous().size(); ++i) {
    EXPECT_EQ(got[i], famous()[i].A) << famous()[i].name;
    // Each spectrum follows its code, written with the code's ordinal.
    const known_code& c = famous()[i];
    const std::string header = "? " + std::to_string(c.G.size()) + " " +
                               std::to_string(c.G[0].size()) + " " + std::to_string(c.q) + " " +
                               std::to_string(ordinal_of(i)) + " ";
    EXPECT_NE(out.find(header), std::string::npos) << c.name;
  }
  EXPECT_EQ(count_of(out, "\n Time =  "), static_cast<int>(famous().size()));
}

TEST_F(WeightsProgram, SpectrumNewCountsClassesOfTheTransformFields) {
  const run_result r = run_item("8\n");
  // GF(8) has no transform: the code is named and leaves no block.
  EXPECT_NE(r.out.find("q = 8 is not supported"), std::string::npos);
  const std::vector<Spectrum> got = spectra_after(output(), "G= 1 \n \n", " ^ ");
  ASSERT_EQ(got.size(), famous().size() - 1);
  for (std::size_t i = 0; i + 1 < famous().size(); ++i) {
    Spectrum want = classes_of(famous()[i].A, famous()[i].q);
    // The transform counts classes of messages: with three rows of rank 2
    // over GF(2) each codeword is the image of two messages, and one class
    // of messages gives the zero word.
    if (famous()[i].name.rfind("dependent", 0) == 0) {
      want[2] *= 2;
      want[0] = 1;
    }
    EXPECT_EQ(got[i], want) << famous()[i].name;
  }
}

// A saved block of code c: exactly one codeword of each class of scalar
// multiples whose weight `want` counts (in ascending weight if `sorted`).
void expect_saved_words(const qmat& b, const known_code& c, const Spectrum& want, bool sorted) {
  const std::set<std::vector<int>> code = all_codewords(c.G, c.q);
  uint64_t classes = 0;
  for (const auto& [w, a] : want) classes += a / static_cast<uint64_t>(c.q - 1);
  ASSERT_EQ(static_cast<uint64_t>(b.m), classes) << c.name;
  if (b.m == 0) return;
  EXPECT_EQ(b.q, c.q) << c.name;
  EXPECT_EQ(b.n, static_cast<int>(c.G[0].size())) << c.name;
  std::set<std::vector<int>> seen;
  int last = 1;
  for (const auto& w : qmat_entries(b)) {
    EXPECT_TRUE(code.count(w)) << c.name << ": not a codeword";
    EXPECT_TRUE(want.count(weight(w))) << c.name << ": weight " << weight(w);
    if (sorted) {
      EXPECT_GE(weight(w), last) << c.name << ": not ascending";
    }
    last = weight(w);
    EXPECT_TRUE(seen.insert(normalised(w)).second) << c.name << ": a class twice";
  }
}

TEST_F(WeightsProgram, SpectrumSaveWritesEveryCodewordOncePerClassByWeight) {
  run_item("2\n");
  const std::vector<qmat> blocks = read_qmat_blocks(output());
  ASSERT_EQ(blocks.size(), famous().size());
  for (std::size_t i = 0; i < famous().size(); ++i)
    expect_saved_words(blocks[i], famous()[i], famous()[i].A, true);
}

TEST_F(WeightsProgram, MinimumDistanceWithHistogram) {
  const run_result r = run_item("3\n");
  const std::string out = output();
  std::map<int, int> histogram;
  std::size_t from = 0;
  int largest = 0;
  for (const known_code& c : famous()) {
    const std::string line = " min d= " + std::to_string(c.d) + "  ALL ";
    const std::size_t at = out.find(line, from);
    ASSERT_NE(at, std::string::npos) << c.name;
    from = at + 1;
    largest = std::max(largest, c.d);
    EXPECT_NE(r.out.find(" min d= " + std::to_string(c.d) + "  ALLd " + std::to_string(largest) +
                         " \n"),
              std::string::npos)
        << c.name;
    histogram[c.d] += 1;
  }
  std::string list;
  for (const auto& [d, count] : histogram)
    list += " " + std::to_string(d) + ": " + std::to_string(count) + " ";
  EXPECT_EQ(out.substr(out.size() - list.size()), list);
  EXPECT_NE(r.out.find(list + "\n==  Elapsed time: "), std::string::npos);
}

TEST_F(WeightsProgram, WordsUpToWeightCountedAndSaved) {
  constexpr int w = 8;
  run_item("4\n" + std::to_string(w) + "\n");
  const std::string counted = output();
  const std::vector<Spectrum> got = spectra_after(counted, " Weight spectrum: \n", "^");
  ASSERT_EQ(got.size(), famous().size());
  for (std::size_t i = 0; i < famous().size(); ++i)
    EXPECT_EQ(got[i], up_to(famous()[i].A, w)) << famous()[i].name;
  EXPECT_NE(counted.rfind("\n Time =  "), std::string::npos);

  run_item("5\n" + std::to_string(w) + "\n");
  // The simplex code has no word of weight <= w: its block has no rows.
  const std::vector<qmat> blocks = blocks_with_empty(output());
  ASSERT_EQ(blocks.size(), famous().size());
  for (std::size_t i = 0; i < famous().size(); ++i)
    // Saved in the order of enumeration.
    expect_saved_words(blocks[i], famous()[i], up_to(famous()[i].A, w), false);
}

TEST_F(WeightsProgram, WeightTwelveAppendsCodesWithTheirSets) {
  const run_result first = run_item("6\n");
  // Golay [24,12,8] has 2576 words of weight 12, ternary Golay [12,6,6] 24
  // (12 classes); the progress lines show the classes counted.
  EXPECT_TRUE(std::regex_search(first.out, std::regex("NUM 3\n  MD -?[0-9]+  br 2576 \n")));
  EXPECT_TRUE(std::regex_search(first.out, std::regex("NUM 8\n  MD -?[0-9]+  br 12 \n")));
  const std::string once = read_file(at("RES_DIR/EXAMr"));
  EXPECT_EQ(count_of(once, " information sets:\n"), static_cast<int>(famous().size()));
  run_item("6\n");
  EXPECT_EQ(read_file(at("RES_DIR/EXAMr")), once + once);
}

TEST_F(WeightsProgram, RandomCodesReplaceTheInputAndAreChecked) {
  // A field size without a field: a message, the input stays.
  const run_result refused = run_item("10\n12 6 6 5\n");
  EXPECT_EQ(read_file(at("RES_DIR/EXAM")), famous_file());
  EXPECT_NE(refused.out.find(" Enter n k q num "), std::string::npos);
  // A word among the numbers: nothing is written, not even with the values
  // read before it or the defaults.
  for (const char* item : {"10\n12 six 3 5\n", "9\nx\n"}) {
    const run_result slip = run_item(item);
    EXPECT_NE(slip.out.find(" Enter n k q num  Not four numbers; no file written\n"),
              std::string::npos)
        << item;
    EXPECT_EQ(read_file(at("RES_DIR/EXAM")), famous_file()) << item;
  }
  // Five systematic [12,6] codes over GF(3): 3^6 - 1 non-zero codewords each.
  run_item("10\n12 6 3 5\n1\n");
  std::vector<Spectrum> got = spectra_after(output(), " Weight spectrum: \n", "^");
  ASSERT_EQ(got.size(), 5u);
  for (const Spectrum& s : got) {
    uint64_t total = 0;
    for (const auto& [w, a] : s) total += a;
    EXPECT_EQ(total, 728u);
  }
  // Item 9: quasi-cyclic [12,4] codes over GF(2), 15 non-zero codewords each.
  run_item("9\n12 4 2 3\n1\n");
  got = spectra_after(output(), " Weight spectrum: \n", "^");
  ASSERT_EQ(got.size(), 3u);
  for (const Spectrum& s : got) {
    uint64_t total = 0;
    for (const auto& [w, a] : s) total += a;
    EXPECT_EQ(total, 15u);
  }
}

TEST_F(WeightsProgram, OutputThatIsTheInputIsRefused) {
  // Writing EXAM_r (or appending to EXAMr) would empty or grow the file
  // being read.
  std::filesystem::create_symlink("EXAM", at("RES_DIR/EXAM_r"));
  std::filesystem::create_symlink("EXAM", at("RES_DIR/EXAMr"));
  for (const char* item : {"1\n", "2\n", "3\n", "4\n5\n", "5\n5\n", "6\n", "8\n", "55\n"}) {
    const run_result r = run_item(item);
    EXPECT_NE(r.out.find(" is the input file RES_DIR/EXAM; nothing is written\n"),
              std::string::npos)
        << item;
    EXPECT_EQ(read_file(at("RES_DIR/EXAM")), famous_file()) << item;
  }
}

TEST_F(WeightsProgram, FilterTakesOnlyBinary63By7Codes) {
  // The punctured first-order Reed-Muller code [63,7]: 63 words of weight
  // 31, 63 of weight 32 and the all-ones word. A word of weight 31 and the
  // all-ones word overlap in 32 positions outside it, so the code fails.
  Rows G(7, std::vector<int>(63, 0));
  for (int p = 1; p <= 63; ++p) {
    G[0][p - 1] = 1;
    for (int b = 0; b < 6; ++b) G[b + 1][p - 1] = p >> b & 1;
  }
  std::string file = block_text({"RM(1,6) punctured", G, 2, 0, {}});
  file += block_text(famous()[0]);
  write_file(at("RES_DIR/EXAM"), file);
  const run_result r = run_item("55\n");
  EXPECT_NE(r.out.find(" I am Tavo "), std::string::npos);
  EXPECT_NE(r.out.find(" Code 2 is not a binary [63,7] code and is skipped\n"),
            std::string::npos);
  EXPECT_EQ(r.out.find(" Code 1 is not"), std::string::npos);
  EXPECT_EQ(output(), "");
}

}  // namespace
}  // namespace kodra
