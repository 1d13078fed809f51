// The corpus check: every matrix of tests/canon/corpus/golden.txt (made from
// its seed, or read from its matrix file there) is labelled again, and every
// result (canonical matrix, row and column orders, canon_cert, exact group
// order and factors, generators, column orbits) must equal the recorded one.
// The lines were recorded with the search before the speed work
// (tests/canon/corpus/record.sh), so a faster search must reproduce them.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "support/corpus.h"

using namespace kodra_test;

namespace {

const std::string kDir = std::string(KODRA_SOURCE_DIR) + "/tests/canon/corpus/";
constexpr int kChunks = 8;  // test cases that share the corpus (run in parallel)

struct golden_line {
  std::string id, result;
};

const std::vector<golden_line>& golden() {
  static const std::vector<golden_line> lines = [] {
    std::vector<golden_line> out;
    std::ifstream f(kDir + "golden.txt");
    std::string line;
    while (std::getline(f, line)) {
      if (line.empty() || line[0] == '#') continue;
      const std::size_t bar = line.find(" | ");
      if (bar == std::string::npos) {
        ADD_FAILURE() << "malformed line: " << line;
        continue;
      }
      out.push_back({line.substr(0, bar), line.substr(bar + 3)});
    }
    return out;
  }();
  return lines;
}

// The entry of an id: "gen <spec>" or "file <name> <block>".
corpus_entry entry_of(const std::string& id) {
  if (id.rfind("gen ", 0) == 0) return corpus_build(id.substr(4));
  static std::map<std::string, std::vector<corpus_entry>> files;
  const std::size_t a = id.find(' '), b = id.rfind(' ');
  const std::string name = id.substr(a + 1, b - a - 1);
  auto it = files.find(name);
  if (it == files.end()) {
    std::string error;
    it = files.emplace(name, corpus_read_file(kDir + name, name, error)).first;
    EXPECT_EQ(error, "");
  }
  const std::size_t block = std::stoul(id.substr(b + 1));
  if (block < 1 || block > it->second.size()) {
    ADD_FAILURE() << "no block " << block << " in " << name;
    return {};
  }
  return it->second[block - 1];
}

}  // namespace

TEST(CorpusGolden, CoversEveryGeneratedSpecAndAtLeastAThousandMatrices) {
  const auto& lines = golden();
  EXPECT_GE(lines.size(), 1000u);
  std::vector<std::string> recorded;
  std::set<std::string> ids;
  for (const golden_line& g : lines) {
    EXPECT_TRUE(ids.insert(g.id).second) << "twice: " << g.id;
    if (g.id.rfind("gen ", 0) == 0) recorded.push_back(g.id.substr(4));
  }
  EXPECT_EQ(recorded, corpus_generated_specs());
}

class CorpusChunk : public ::testing::TestWithParam<int> {};

TEST_P(CorpusChunk, ResultsEqualTheRecordedOnes) {
  const auto& lines = golden();
  ASSERT_FALSE(lines.empty());
  for (std::size_t i = static_cast<std::size_t>(GetParam()); i < lines.size(); i += kChunks) {
    const corpus_entry e = entry_of(lines[i].id);
    ASSERT_FALSE(e.M.empty()) << lines[i].id;
    EXPECT_EQ(corpus_result(e), lines[i].result) << lines[i].id;
  }
}

INSTANTIATE_TEST_SUITE_P(Corpus, CorpusChunk, ::testing::Range(0, kChunks));

// The same results with `mat` held by its incidences (the form of large
// sparse matrices), and with the node invariant summed term by term (the
// sum of large matrices).
class CorpusForms : public ::testing::TestWithParam<std::tuple<corpus_form, int>> {};

TEST_P(CorpusForms, ResultsEqualTheRecordedOnes) {
  const auto& lines = golden();
  ASSERT_FALSE(lines.empty());
  const auto [form, chunk] = GetParam();
  for (std::size_t i = static_cast<std::size_t>(chunk); i < lines.size(); i += kChunks) {
    const corpus_entry e = entry_of(lines[i].id);
    ASSERT_FALSE(e.M.empty()) << lines[i].id;
    EXPECT_EQ(corpus_result(e, form), lines[i].result) << lines[i].id;
  }
}

INSTANTIATE_TEST_SUITE_P(Corpus, CorpusForms,
                         ::testing::Combine(::testing::Values(corpus_form::incidences, corpus_form::terms),
                                            ::testing::Range(0, kChunks)));

TEST(CorpusFiles, MalformedBlocksAreReported) {
  const std::string path = ::testing::TempDir() + "kodra_corpus_bad.mat";
  for (const std::string& text : {std::string("matrix 2 2\n10\n"), std::string("matrix 1 2\n102\n"),
                                  std::string("matrix 1 2\ncolours 1 3\n11\n"), std::string("mat 1 1\n1\n")}) {
    std::ofstream(path) << text;
    std::string error;
    EXPECT_TRUE(corpus_read_file(path, "bad", error).empty()) << text;
    EXPECT_NE(error, "") << text;
  }
  std::ofstream(path) << "# two blocks\nmatrix 2 3\ncolours 1 1 2\n1 1 0\n012\n\nmatrix 1 1\n1\n";
  std::string error;
  const std::vector<corpus_entry> got = corpus_read_file(path, "ok.mat", error);
  EXPECT_EQ(error, "");
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].id, "file ok.mat 1");
  EXPECT_EQ(got[0].M, (Matrix{{1, 1, 0}, {0, 1, 2}}));
  EXPECT_EQ(got[0].colours, (std::vector<int>{1, 1, 2}));
  EXPECT_TRUE(got[1].colours.empty());
  std::remove(path.c_str());
}

// Values of FIPS 180-2 and of sha256sum.
TEST(CorpusFiles, Sha256OfKnownTexts) {
  EXPECT_EQ(sha256_hex(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  EXPECT_EQ(sha256_hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  EXPECT_EQ(sha256_hex(std::string(1000, 'a')).substr(0, 16), "41edece42d63e8d9");
}
