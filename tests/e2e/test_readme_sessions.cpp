// The sessions of the README's "Getting started", run exactly as it spells
// them: every line of its shell blocks after the first (which builds the
// programs and enters a copy of examples/, as done here) runs through
// /bin/sh in that copy, with the built programs on PATH. After each line
// that pipes keys into a program, its files are checked against values known
// independently of the programs: group orders from the literature, weight
// enumerators, a brute-force count of the codes, and the README's own way of
// reading the generators and the equivalence line, applied by hand.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "support/file_run_output.h"
#include "support/run_binary.h"

namespace kodra {
namespace {

using Rows = std::vector<std::vector<int>>;

// The lines of the README's "Getting started" shell blocks, block by block.
std::vector<std::vector<std::string>> getting_started_blocks() {
  const std::string readme = read_file(std::string(KODRA_SOURCE_DIR) + "/README.md");
  const std::size_t start = readme.find("\n## Getting started\n");
  if (start == std::string::npos) return {};
  const std::size_t end = readme.find("\n## ", start + 1);
  std::istringstream in(readme.substr(start, end - start));
  std::vector<std::vector<std::string>> blocks;
  bool inside = false;
  for (std::string line; std::getline(in, line);) {
    if (!inside && line == "```sh") {
      inside = true;
      blocks.emplace_back();
    } else if (inside && line == "```") {
      inside = false;
    } else if (inside && !line.empty()) {
      blocks.back().push_back(line);
    }
  }
  return blocks;
}

bool pipes_into_a_program(const std::string& line) {
  return std::regex_search(line, std::regex(R"(\| kodra(-launcher)?\s*$)"));
}

// The blocks "?..." of a file with their rows (digits) and the line after
// the rows and an empty line (the group order of the generation file).
struct text_block {
  std::vector<int> header;
  Rows rows;
  std::string after;
};

std::vector<text_block> text_blocks(const std::string& text) {
  std::vector<text_block> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] != '?') continue;
    text_block b;
    std::istringstream h(line.substr(1));
    for (int x; h >> x;) b.header.push_back(x);
    if (b.header.size() < 2) return {};
    for (int i = 0; i < b.header[0] && std::getline(in, line); ++i) {
      std::vector<int> row;
      for (int j = 0; j < b.header[1] && j < static_cast<int>(line.size()); ++j) row.push_back(line[j] - '0');
      b.rows.push_back(row);
    }
    // An empty line and a line that starts no block: the group order.
    const std::streampos mark = in.tellg();
    std::string next;
    if (std::getline(in, line) && line.empty() && std::getline(in, next) && !next.empty() &&
        next[0] != '?')
      b.after = next;
    else
      in.seekg(mark);
    out.push_back(b);
  }
  return out;
}

// ---- independent arithmetic ----

// All q^k codewords of the rows over the prime field GF(q).
std::set<std::vector<int>> codewords(const Rows& G, int q) {
  std::set<std::vector<int>> words;
  const std::size_t k = G.size(), n = G[0].size();
  std::vector<int> u(k, 0);
  for (;;) {
    std::vector<int> w(n, 0);
    for (std::size_t i = 0; i < k; ++i)
      for (std::size_t j = 0; j < n; ++j) w[j] = (w[j] + u[i] * G[i][j]) % q;
    words.insert(w);
    std::size_t i = 0;
    while (i < k && ++u[i] == q) u[i++] = 0;
    if (i == k) return words;
  }
}

// Binary columns as 3-bit vectors (bit r = row r).
using Columns = std::vector<int>;

int parity(int x) { return __builtin_popcount(static_cast<unsigned>(x)) & 1; }

bool spans_and_has_distance_3(const Columns& cols) {
  std::set<int> span = {0};
  for (int c : cols)
    for (int s : std::set<int>(span)) span.insert(s ^ c);
  if (span.size() != 8) return false;
  for (int u = 1; u < 8; ++u) {
    int weight = 0;
    for (int c : cols) weight += parity(u & c);
    if (weight < 3) return false;
  }
  return true;
}

// GL(3,2) as the images of the unit vectors 1, 2, 4.
std::vector<std::array<int, 3>> gl32() {
  std::vector<std::array<int, 3>> g;
  for (int a = 1; a < 8; ++a)
    for (int b = 1; b < 8; ++b)
      for (int c = 1; c < 8; ++c)
        if (b != a && c != a && c != b && c != (a ^ b)) g.push_back({a, b, c});
  return g;
}

Columns image(const std::array<int, 3>& g, const Columns& cols) {
  Columns out;
  for (int v : cols) out.push_back(((v & 1) ? g[0] : 0) ^ ((v & 2) ? g[1] : 0) ^ ((v & 4) ? g[2] : 0));
  std::sort(out.begin(), out.end());
  return out;
}

Columns canonical(const Columns& cols) {
  Columns best;
  for (const auto& g : gl32()) {
    const Columns c = image(g, cols);
    if (best.empty() || c < best) best = c;
  }
  return best;
}

int stabiliser_order(Columns cols) {
  std::sort(cols.begin(), cols.end());
  int count = 0;
  for (const auto& g : gl32()) count += image(g, cols) == cols ? 1 : 0;
  return count;
}

// Every class of binary [7,3,>=3] codes (zero coordinates allowed) by its
// canonical column multiset, from all multisets of 7 columns.
std::set<Columns> all_binary_7_3_3_classes() {
  std::set<Columns> classes;
  Columns cols(7, 0);
  std::function<void(int, int)> choose = [&](int pos, int least) {
    if (pos == 7) {
      if (spans_and_has_distance_3(cols)) classes.insert(canonical(cols));
      return;
    }
    for (int v = least; v < 8; ++v) {
      cols[static_cast<std::size_t>(pos)] = v;
      choose(pos + 1, v);
    }
  };
  choose(0, 0);
  return classes;
}

// ---- the checks, one per session, in README order ----

using check = std::function<void(const std::string& dir)>;

void classify_codes(const std::string& dir) {
  const kodra_test::run_output r = kodra_test::parse_run_output(read_file(dir + "/codes.txt_r"));
  ASSERT_TRUE(r.ok);
  // Hamming |GL(3,2)|, Golay |M24|, ternary Golay 2|M12|, hexacode |3.S6|.
  const std::vector<std::string> orders = {"168", "244823040", "190080", "2160"};
  ASSERT_EQ(r.blocks.size(), orders.size());
  for (std::size_t i = 0; i < orders.size(); ++i) EXPECT_EQ(r.blocks[i].order, orders[i]) << i;
  EXPECT_EQ(r.end_line, "END; ALL NONEQU 4");
}

void classify_fano(const std::string& dir) {
  const kodra_test::run_output r = kodra_test::parse_run_output(read_file(dir + "/fano.txt_r"));
  ASSERT_TRUE(r.ok);
  ASSERT_EQ(r.blocks.size(), 1u);
  EXPECT_EQ(r.blocks[0].order, "168");  // PGL(3,2)
  EXPECT_EQ(r.end_line, "END; ALL NONEQU 1");
}

// Over GF(3), with TRANS 0 in the normal form, column 2(c-1)+s stands for
// coordinate c holding 2^s (s = 1: the value 2, s = 2: the value 1).
struct coordinate_value {
  int c, v;
};
coordinate_value column_meaning(int column) { return {(column - 1) / 2, column % 2 == 1 ? 2 : 1}; }

// The word that a column map (column -> column, 1-based) makes of w, or an
// empty word when the map is not a monomial map.
std::vector<int> mapped_word(const std::map<int, int>& map, const std::vector<int>& w) {
  std::vector<int> out(w.size(), -1);
  for (const auto& [from, to] : map) {
    const coordinate_value a = column_meaning(from), b = column_meaning(to);
    if (a.c >= static_cast<int>(w.size()) || b.c >= static_cast<int>(w.size())) return {};
    // Value a.v at coordinate a.c becomes b.v at b.c: the scalar b.v / a.v.
    const int scalar = (b.v * a.v) % 3;  // a.v^-1 = a.v over GF(3)
    const int y = (scalar * w[static_cast<std::size_t>(a.c)]) % 3;
    int& slot = out[static_cast<std::size_t>(b.c)];
    if (slot != -1 && slot != y) return {};
    slot = y;
  }
  if (std::count(out.begin(), out.end(), -1) != 0) return {};
  return out;
}

// "(a,b,c)": each point the image of the next, the last the image of the first.
std::vector<std::map<int, int>> read_generators(const std::string& section) {
  std::vector<std::map<int, int>> gens;
  std::istringstream in(section);
  static const std::regex cycle(R"(\(([0-9,]+)\))");
  for (std::string line; std::getline(in, line);) {
    if (line.rfind(" - ", 0) != 0) continue;
    std::map<int, int> g;
    for (std::sregex_iterator it(line.begin(), line.end(), cycle), stop; it != stop; ++it) {
      std::vector<int> points;
      std::istringstream p((*it)[1].str());
      for (std::string x; std::getline(p, x, ',');) points.push_back(std::stoi(x));
      for (std::size_t i = 0; i < points.size(); ++i) g[points[(i + 1) % points.size()]] = points[i];
    }
    for (int c = 1; c <= 8; ++c) g.emplace(c, c);
    gens.push_back(g);
  }
  return gens;
}

void tetracode_with_everything(const std::string& dir) {
  const std::string text = read_file(dir + "/tetracode.txt_r");
  const kodra_test::run_output r = kodra_test::parse_run_output(text);
  ASSERT_TRUE(r.ok);
  const std::vector<text_block> input = text_blocks(read_file(dir + "/tetracode.txt"));
  ASSERT_EQ(input.size(), 2u);
  const std::set<std::vector<int>> tetracode = codewords(input[0].rows, 3);
  ASSERT_EQ(r.blocks.size(), 1u);
  EXPECT_EQ(r.blocks[0].order, "48");  // GL(2,3)
  EXPECT_EQ(r.end_line, "END; ALL NONEQU 1");

  const std::size_t from = text.find("Generator of |AUT|");
  ASSERT_NE(from, std::string::npos);
  const std::vector<std::map<int, int>> gens =
      read_generators(text.substr(from, text.find("=============", from) - from));
  EXPECT_FALSE(gens.empty());
  for (const auto& g : gens)
    for (const auto& w : tetracode) EXPECT_EQ(tetracode.count(mapped_word(g, w)), 1u);

  // The group contains -1 and is transitive on the coordinates: one orbit of
  // all 8 columns.
  const std::size_t orbits = text.find("\n 1 ORBITS by column\n{ ");
  ASSERT_NE(orbits, std::string::npos);
  const std::string orbit = text.substr(orbits + 22, text.find('}', orbits) - orbits - 22);
  static const std::regex number(R"(\d+)");
  const std::ptrdiff_t columns =
      std::distance(std::sregex_iterator(orbit.begin(), orbit.end(), number), std::sregex_iterator());
  EXPECT_EQ(columns, 8) << orbit;

  ASSERT_EQ(r.equivalences.size(), 1u);
  const kodra_test::equivalence_line& e = r.equivalences[0];
  EXPECT_EQ(e.input, 2);
  EXPECT_EQ(e.output, 1);
  EXPECT_EQ(e.tr, 0);
  ASSERT_EQ(e.map.size(), 8u);
  std::map<int, int> map;
  for (int c = 1; c <= 8; ++c) map[c] = e.map[static_cast<std::size_t>(c - 1)];
  for (const auto& w : codewords(input[1].rows, 3)) EXPECT_EQ(tetracode.count(mapped_word(map, w)), 1u);
}

// The spectra of the literature: Hamming 1 + 7y^3 + 7y^4 + y^7, Golay
// 1 + 759y^8 + 2576y^12 + 759y^16 + y^24, ternary Golay 1 + 264y^6 +
// 440y^9 + 24y^12, hexacode 1 + 45y^4 + 18y^6.
void weight_spectra(const std::string& dir) {
  const std::string text = read_file(dir + "/RES_DIR/EXAM_r");
  const std::vector<std::map<int, long long>> expected = {
      {{3, 7}, {4, 7}, {7, 1}},
      {{8, 759}, {12, 2576}, {16, 759}, {24, 1}},
      {{6, 264}, {9, 440}, {12, 24}},
      {{4, 45}, {6, 18}}};
  std::vector<std::map<int, long long>> found;
  static const std::regex pair(R"((\d+)\^(\d+))");
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (line != " Weight spectrum: ") continue;
    std::getline(in, line);
    std::map<int, long long> spectrum;
    for (std::sregex_iterator it(line.begin(), line.end(), pair), stop; it != stop; ++it)
      spectrum[std::stoi((*it)[1])] = std::stoll((*it)[2]);
    found.push_back(spectrum);
  }
  EXPECT_EQ(found, expected);
}

void minimum_distances(const std::string& dir) {
  const std::string text = read_file(dir + "/RES_DIR/EXAM_r");
  std::vector<int> d;
  static const std::regex line(R"(\n min d= (\d+)  ALL)");
  for (std::sregex_iterator it(text.begin(), text.end(), line), stop; it != stop; ++it)
    d.push_back(std::stoi((*it)[1]));
  EXPECT_EQ(d, (std::vector<int>{3, 8, 6, 4}));
  EXPECT_NE(text.find(" 3: 1  4: 1  6: 1  8: 1 "), std::string::npos);
}

void generated_codes(const std::string& dir) {
  const std::vector<text_block> codes = text_blocks(read_file(dir + "/7_3_3.2"));
  const std::set<Columns> classes = all_binary_7_3_3_classes();
  EXPECT_EQ(classes.size(), 5u);
  std::set<Columns> seen;
  for (const text_block& b : codes) {
    ASSERT_EQ(b.header, (std::vector<int>{3, 7, 2, static_cast<int>(seen.size()) + 1}));
    Columns cols(7, 0);
    for (int r = 0; r < 3; ++r)
      for (int j = 0; j < 7; ++j) cols[static_cast<std::size_t>(j)] |= b.rows[r][j] << r;
    EXPECT_TRUE(spans_and_has_distance_3(cols)) << b.header[3];
    EXPECT_TRUE(seen.insert(canonical(cols)).second) << "code " << b.header[3] << " repeats a class";
    EXPECT_EQ(b.after, " " + std::to_string(stabiliser_order(cols)) + " ") << b.header[3];
  }
  EXPECT_EQ(seen, classes);
}

void isodual_codes(const std::string& dir) {
  const std::vector<text_block> out = text_blocks(read_file(dir + "/RES_DIR/out_iso.txt"));
  const std::vector<text_block> in = text_blocks(read_file(dir + "/isodual.txt"));
  ASSERT_EQ(in.size(), 3u);
  // Each isodual code as the dual's block, then the code's: the self-dual
  // code and the [2,1] code "10", whose dual "01" is a coordinate swap of it.
  // The third has the weights 1, 3, 4 and its dual 2, 2, 2.
  ASSERT_EQ(out.size(), 4u);
  for (int i = 0; i < 2; ++i) {
    const text_block& dual = out[static_cast<std::size_t>(2 * i)];
    const text_block& code = out[static_cast<std::size_t>(2 * i + 1)];
    EXPECT_EQ(code.rows, in[static_cast<std::size_t>(i)].rows);
    const std::set<std::vector<int>> words = codewords(dual.rows, 2);
    EXPECT_EQ(words.size(), std::size_t{1} << (code.header[1] - code.header[0]));
    for (const auto& u : words)
      for (const auto& row : code.rows) {
        int dot = 0;
        for (std::size_t j = 0; j < row.size(); ++j) dot ^= u[j] & row[j];
        EXPECT_EQ(dot, 0);
      }
  }
}

TEST(ReadmeSessions, EverySessionGivesTheKnownResults) {
  const std::vector<std::vector<std::string>> blocks = getting_started_blocks();
  ASSERT_GE(blocks.size(), 2u) << "README.md has no shell blocks under \"## Getting started\"";
  ASSERT_EQ(blocks[0].back(), "cp -r examples try && cd try");

  const std::vector<std::pair<std::string, check>> checks = {
      {"classify codes", classify_codes},        {"classify 0/1 matrices", classify_fano},
      {"tetracode, all options", tetracode_with_everything}, {"weight spectra", weight_spectra},
      {"minimum distances", minimum_distances},  {"generation", generated_codes},
      {"isoduality", isodual_codes}};

  temp_dir tmp;
  const std::string dir = tmp.path + "/try";
  std::filesystem::copy(std::string(KODRA_SOURCE_DIR) + "/examples", dir,
                        std::filesystem::copy_options::recursive);
  const std::string path = "PATH='" + std::filesystem::path(KODRA_BIN).parent_path().string() + ":" +
                           std::filesystem::path(KODRA_LAUNCHER_BIN).parent_path().string() +
                           "':\"$PATH\"\n";
  std::size_t session = 0;
  for (std::size_t b = 1; b < blocks.size(); ++b)
    for (const std::string& line : blocks[b]) {
      const run_result r = run_binary("/bin/sh", dir, path + line + "\n", 120);
      ASSERT_FALSE(r.timed_out) << line;
      ASSERT_EQ(r.status, 0) << line << "\n" << r.err;
      if (!pipes_into_a_program(line)) continue;
      ASSERT_LT(session, checks.size()) << "a session without a check: " << line;
      SCOPED_TRACE(checks[session].first + ": " + line);
      checks[session].second(dir);
      ++session;
    }
  EXPECT_EQ(session, checks.size());
}

}  // namespace
}  // namespace kodra
