// The hidden file-to-file runs on one file of random codes over GF(2),
// GF(3), GF(4), GF(5), GF(7), GF(8), GF(9) and GF(16): per field a set of
// base codes, two of them monomial images of two others, and every base
// with four random monomial images, the blocks shuffled. The classes are
// known here without the program: every base of a field has its own length
// and dimension or, where two share them, its own weight distribution
// (counted over all messages), so no two bases are equivalent, except the
// images made on purpose. Items 333, 111, 33 and 34 each run in a fresh
// process; the group orders of 333 and 111 are those of item 1 in its
// real-automorphism form on the bases alone.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "core/field.h"
#include "support/code_families.h"
#include "support/equivalent_codes.h"
#include "support/file_run_output.h"
#include "support/gf_linear.h"
#include "support/run_binary.h"

namespace kodra {
namespace {

using kodra_test::block_text;
using kodra_test::parse_run_frame;
using kodra_test::parse_run_output;
using kodra_test::Rows;
using kodra_test::run_output;

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer's build runs many times slower: fewer codes, and none of the
// large dimensions, whose geometry structures span thousands of points (the
// information-set source of the file runs has its own tests).
constexpr int kBasesPerField = 5;
constexpr int kImages = 2;
constexpr bool kLargeCodes = false;
#else
constexpr int kBasesPerField = 20;
constexpr int kImages = 4;
constexpr bool kLargeCodes = true;
#endif
constexpr int kRepeatedBases = 2;  // the last bases of each field: images of its first ones

// Dimensions and largest length per field; the last dimension is large
// enough for the file-to-file runs to take the words of the information
// sets (q^k >= 3000 q) where the geometry structure still fits.
struct field_plan {
  int q;
  std::vector<int> dims;
  int big_dim;
  int max_n;
};
const std::vector<field_plan> plans = {{2, {2, 3, 4, 5, 6}, 13, 22},
                                       {3, {2, 3, 4, 5}, 9, 16},
                                       {4, {2, 3, 4}, 7, 12},
                                       {5, {2, 3, 4}, 6, 11},
                                       {7, {1, 2, 3, 4}, 4, 9},
                                       {8, {2, 3, 4}, 5, 9},
                                       {9, {2, 3}, 5, 8},
                                       {16, {2, 3}, 4, 6}};

struct code_class {
  int q = 0;
  Rows base;
};

struct test_file {
  std::vector<code_class> classes;
  std::vector<Rows> bases;      // every base in order (repeated ones too)
  std::vector<int> base_class;  // class of every base
  std::vector<Rows> blocks;     // the shuffled file
  std::vector<int> block_q, block_class;
  std::string bases_text, blocks_text;
};

bool has_zero_column(const Rows& G) {
  for (std::size_t j = 0; j < G[0].size(); ++j) {
    bool zero = true;
    for (const auto& row : G) zero = zero && row[j] == 0;
    if (zero) return true;
  }
  return false;
}

test_file make_file() {
  test_file t;
  std::mt19937 rng(19105);
  for (const field_plan& plan : plans) {
    set_field(plan.q);
    // Weight distributions of the bases per (n, k).
    std::map<std::pair<int, int>, std::set<std::vector<uint64_t>>> seen;
    std::vector<int> field_classes;
    const int distinct = kBasesPerField - kRepeatedBases;
    for (int b = 0; b < distinct; ++b) {
      const bool big = kLargeCodes && b == distinct - 1;
      const int k = big ? plan.big_dim : plan.dims[static_cast<std::size_t>(b) % plan.dims.size()];
      for (;;) {
        // The large codes are long enough to keep the group of their points
        // small (a large group sends the geometry run to the structure over
        // every point of the space).
        const int n =
            big ? k + 6
                : k + 2 + static_cast<int>(rng() % static_cast<unsigned>(plan.max_n - k - 1));
        const Rows G = kodra_test::random_rows(k, n, plan.q, k, {}, rng());
        if (kodra_test::gf_rank(G) != k || has_zero_column(G)) continue;
        if (!seen[{n, k}].insert(kodra_test::brute_spectrum(G, plan.q)).second) continue;
        field_classes.push_back(static_cast<int>(t.classes.size()));
        t.classes.push_back({plan.q, G});
        t.bases.push_back(G);
        t.base_class.push_back(field_classes.back());
        break;
      }
    }
    for (int r = 0; r < kRepeatedBases; ++r) {
      const int c = field_classes[static_cast<std::size_t>(r)];
      t.bases.push_back(
          kodra_test::equivalent_copy(t.classes[static_cast<std::size_t>(c)].base, plan.q, rng));
      t.base_class.push_back(c);
    }
  }
  std::vector<int> order;
  for (std::size_t b = 0; b < t.bases.size(); ++b) {
    const int c = t.base_class[b];
    const int q = t.classes[static_cast<std::size_t>(c)].q;
    set_field(q);
    t.bases_text += block_text(t.bases[b], q);
    t.blocks.push_back(t.bases[b]);
    t.block_q.push_back(q);
    t.block_class.push_back(c);
    for (int i = 0; i < kImages; ++i) {
      t.blocks.push_back(kodra_test::equivalent_copy(t.bases[b], q, rng));
      t.block_q.push_back(q);
      t.block_class.push_back(c);
    }
  }
  for (std::size_t i = 0; i < t.blocks.size(); ++i) order.push_back(static_cast<int>(i));
  std::shuffle(order.begin(), order.end(), rng);
  std::vector<Rows> blocks;
  std::vector<int> block_q, block_class;
  for (int i : order) {
    blocks.push_back(t.blocks[static_cast<std::size_t>(i)]);
    block_q.push_back(t.block_q[static_cast<std::size_t>(i)]);
    block_class.push_back(t.block_class[static_cast<std::size_t>(i)]);
    t.blocks_text += block_text(blocks.back(), block_q.back());
  }
  t.blocks = blocks;
  t.block_q = block_q;
  t.block_class = block_class;
  return t;
}

const test_file& the_file() {
  static const test_file t = make_file();
  return t;
}

// Classes in the order of their first block in the file, and the block.
std::vector<std::pair<int, int>> first_blocks(const test_file& t) {
  std::vector<std::pair<int, int>> firsts;  // class, block index
  std::set<int> met;
  for (std::size_t i = 0; i < t.blocks.size(); ++i)
    if (met.insert(t.block_class[i]).second)
      firsts.push_back({t.block_class[i], static_cast<int>(i)});
  return firsts;
}

bool same_code(const Rows& A, const Rows& B, int q) {
  if (A.empty() || B.empty() || A[0].size() != B[0].size()) return false;
  set_field(q);
  const int r = kodra_test::gf_rank(A);
  return r == kodra_test::gf_rank(B) && kodra_test::gf_rank(kodra_test::stacked(A, B)) == r;
}

struct HiddenClasses : ::testing::Test {
  temp_dir dir;
  std::string at(const std::string& name) const { return dir.path + "/" + name; }
  std::string run(const std::string& file, const std::string& stdin_text) const {
    std::filesystem::create_directories(at("RES_DIR0"));
    write_file(at("RES_DIR0/EXAM"), file);
    const run_result r = run_binary(KODRA_BIN, dir.path, stdin_text, 600);
    EXPECT_FALSE(r.timed_out);
    EXPECT_EQ(r.status, 0) << r.out.substr(r.out.size() > 3000 ? r.out.size() - 3000 : 0);
    return r.out;
  }
  run_output output() const {
    const std::string text = read_file(at("RES_DIR0/EXAM_r"));
    run_output o = parse_run_output(text);
    EXPECT_TRUE(o.ok);
    return o;
  }
  // Item `item` on the whole file: its count line names every block and one
  // object per class.
  run_output classify(const std::string& item) const {
    const test_file& t = the_file();
    const kodra_test::run_frame f = parse_run_frame(run(t.blocks_text, item + "\n10\n"));
    EXPECT_TRUE(f.ok);
    EXPECT_EQ(f.blocks, static_cast<int>(t.blocks.size()));
    EXPECT_EQ(f.ne, static_cast<int>(t.classes.size()));
    return output();
  }
  // Group order of every class from item 1 in the real-automorphism form on
  // the bases.
  std::vector<std::string> item1_orders() const {
    const test_file& t = the_file();
    run(t.bases_text, "9\n1\n10\n");
    const run_output o = output();
    std::vector<std::string> orders(t.classes.size());
    EXPECT_EQ(o.blocks.size(), t.classes.size());
    // Item 1 writes each class at its first base; bases of distinct classes
    // come first in each field, so their classes appear in order.
    std::set<int> met;
    std::size_t next = 0;
    for (std::size_t b = 0; b < t.bases.size() && next < o.blocks.size(); ++b)
      if (met.insert(t.base_class[b]).second)
        orders[static_cast<std::size_t>(t.base_class[b])] = o.blocks[next++].order;
    return orders;
  }
};

TEST_F(HiddenClasses, CodesFileToFileAndCheckedRunWriteOneBlockPerClass) {
  const test_file& t = the_file();
  const std::vector<std::string> orders = item1_orders();
  const auto firsts = first_blocks(t);
  ASSERT_EQ(firsts.size(), t.classes.size());
  for (const char* item : {"333", "111"}) {
    SCOPED_TRACE(item);
    const run_output o = classify(item);
    ASSERT_EQ(o.blocks.size(), firsts.size());
    for (std::size_t j = 0; j < firsts.size(); ++j) {
      const auto [c, i] = firsts[j];
      EXPECT_EQ(o.blocks[j].number, static_cast<int>(j) + 1);
      EXPECT_EQ(o.blocks[j].entries, t.blocks[static_cast<std::size_t>(i)]) << "output " << j + 1;
      EXPECT_EQ(o.blocks[j].order, orders[static_cast<std::size_t>(c)]) << "output " << j + 1;
    }
    if (std::string(item) != "111") continue;
    // Every other block has its line, naming the output number of its class;
    // over GF(2) the columns map the code onto the class's first block.
    std::map<int, int> output_of;  // class -> output number
    for (std::size_t j = 0; j < firsts.size(); ++j)
      output_of[firsts[j].first] = static_cast<int>(j) + 1;
    ASSERT_EQ(o.equivalences.size(), t.blocks.size() - t.classes.size());
    for (const auto& e : o.equivalences) {
      const std::size_t i = static_cast<std::size_t>(e.input - 1);
      ASSERT_LT(i, t.blocks.size());
      const int c = t.block_class[i];
      EXPECT_EQ(e.output, output_of[c]) << "input " << e.input;
      EXPECT_EQ(e.tr, 0);
      if (t.block_q[i] != 2) continue;
      const Rows& first =
          t.blocks[static_cast<std::size_t>(firsts[static_cast<std::size_t>(e.output - 1)].second)];
      Rows moved(first.size());
      for (std::size_t r = 0; r < first.size(); ++r)
        for (int col : e.map) moved[r].push_back(first[r][static_cast<std::size_t>(col - 1)]);
      EXPECT_TRUE(same_code(moved, t.blocks[i], 2)) << "input " << e.input;
    }
    for (const auto& b : o.blocks)
      EXPECT_NE(b.generators.find(" |AUT|= " + b.order + " Generator"), std::string::npos);
  }
}

TEST_F(HiddenClasses, GeometryRunWritesOneBlockPerClass) {
  const test_file& t = the_file();
  const auto firsts = first_blocks(t);
  const run_output o = classify("33");
  ASSERT_EQ(o.blocks.size(), firsts.size());
  for (std::size_t j = 0; j < firsts.size(); ++j) {
    const int i = firsts[j].second;
    // The block reduced to its rank: the same code.
    EXPECT_TRUE(same_code(o.blocks[j].entries, t.blocks[static_cast<std::size_t>(i)],
                          t.block_q[static_cast<std::size_t>(i)]))
        << "output " << j + 1;
  }
  std::map<int, int> output_of;
  for (std::size_t j = 0; j < firsts.size(); ++j)
    output_of[firsts[j].first] = static_cast<int>(j) + 1;
  ASSERT_EQ(o.equivalences.size(), t.blocks.size() - t.classes.size());
  for (const auto& e : o.equivalences)
    EXPECT_EQ(e.output, output_of[t.block_class[static_cast<std::size_t>(e.input - 1)]]) << e.input;
}

TEST_F(HiddenClasses, CanonicalFormsAgreeExactlyWithinClasses) {
  const test_file& t = the_file();
  run(t.blocks_text, "34\n10\n");
  const run_output o = output();
  ASSERT_EQ(o.blocks.size(), t.blocks.size());
  std::map<int, std::size_t> first_of;  // class -> its first block
  std::map<Rows, int> class_of_form;
  for (std::size_t i = 0; i < t.blocks.size(); ++i) {
    EXPECT_EQ(o.blocks[i].number, static_cast<int>(i) + 1);
    const int c = t.block_class[i];
    const auto [at_first, fresh] = first_of.try_emplace(c, i);
    if (!fresh) {
      EXPECT_EQ(o.blocks[i].entries, o.blocks[at_first->second].entries) << "block " << i + 1;
    }
    const auto [form, new_form] = class_of_form.try_emplace(o.blocks[i].entries, c);
    EXPECT_EQ(form->second, c) << "block " << i + 1 << " has the form of another class";
  }
  EXPECT_EQ(class_of_form.size(), t.classes.size());
}

}  // namespace
}  // namespace kodra
