// Item 33 over every extension field on random codes together with their
// Frobenius conjugates (every entry a -> a^(p^e)), monomial images of
// conjugates (one with a zero column added) and near misses (one column of
// the code replaced), the blocks shuffled, one run per field. The classes and
// the group orders come from brute force over PGammaL(k, q)
// (support/projective_frames.h), never from the program.
//
// The codes of rank 3 made by incidence have many collinear triples, so the
// group of their coarse structure is small and linear and the run keeps it;
// scattered points over the larger fields leave that group large and send
// the run to the structure over every point; the run must decide the same
// way on both.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <random>
#include <regex>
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

using kodra_test::Rows;

constexpr int kMeetBases = kAddressSanitizer ? 2 : 3;
constexpr int kScatteredBases = kAddressSanitizer ? 1 : 2;

int random_below(std::mt19937& rng, int bound) {
  return static_cast<int>(rng() % static_cast<unsigned>(bound));
}

// G of rank k with column j replaced by a random vector, keeping the rank.
Rows near_miss(const Rows& G, int q, std::mt19937& rng) {
  const int k = static_cast<int>(G.size());
  const std::size_t j = rng() % G[0].size();
  for (;;) {
    Rows H = G;
    for (auto& row : H) row[j] = random_below(rng, q);
    if (kodra_test::gf_rank(H) == k) return H;
  }
}

Rows with_zero_column(Rows G) {
  for (auto& row : G) row.push_back(0);
  return G;
}

struct field_file {
  std::vector<Rows> blocks;
  std::vector<kodra_test::semilinear_points> truth;  // per block
  int geometry_blocks = 0;                           // blocks of rank 3 or more
};

field_file make_field_file(int q) {
  set_field(q);
  std::mt19937 rng(static_cast<uint32_t>(3301 + q));
  std::vector<Rows> bases;
  for (int b = 0; b < kMeetBases; ++b) {
    Rows G = kodra_test::random_meet_configuration(q, 5, 9 + b, rng);
    if (b == 1)  // a point counted twice
      for (auto& row : G) row.push_back(row[2]);
    bases.push_back(G);
  }
  auto random_code = [&](int k, int n) {
    for (;;) {
      const Rows G = kodra_test::random_rows(k, n, q, k, {}, rng());
      if (kodra_test::gf_rank(G) == k) return G;
    }
  };
  for (int b = 0; b < kScatteredBases; ++b) bases.push_back(random_code(3, 6 + 2 * b));
  bases.push_back(random_code(2, 5));
  if (q <= 9) bases.push_back(random_code(4, 9));

  const int m = kodra_test::field_degree(q);
  field_file f;
  for (const Rows& G : bases) {
    f.blocks.push_back(G);
    f.blocks.push_back(kodra_test::frobenius_image(G, q, 1 + random_below(rng, m - 1)));
    f.blocks.push_back(with_zero_column(
        kodra_test::equivalent_copy(kodra_test::frobenius_image(G, q, random_below(rng, m)), q, rng)));
    f.blocks.push_back(near_miss(G, q, rng));
  }
  std::shuffle(f.blocks.begin(), f.blocks.end(), rng);
  for (const Rows& B : f.blocks) {
    f.truth.push_back(kodra_test::classify_semilinear_points(B, q));
    if (B.size() >= 3) ++f.geometry_blocks;
  }
  return f;
}

TEST(GeometryConjugates, OneClassPerPointMultisetUpToPGammaLOnEveryExtensionField) {
  for (int q : {4, 8, 9, 16, 25, 27, 32, 49, 64}) {
    SCOPED_TRACE(testing::Message() << "q=" << q);
    const field_file f = make_field_file(q);
    std::string text;
    for (const Rows& B : f.blocks) text += kodra_test::block_text(B, q);

    temp_dir dir;
    std::filesystem::create_directory(dir.path + "/RES_DIR0");
    write_file(dir.path + "/RES_DIR0/EXAM", text);
    const run_result r = run_binary(KODRA_BIN, dir.path, "33\n10\n", 300);
    ASSERT_EQ(r.status, 0) << r.out.substr(r.out.size() > 2000 ? r.out.size() - 2000 : 0);
    const kodra_test::run_output o =
        kodra_test::parse_run_output(read_file(dir.path + "/RES_DIR0/EXAM_r"));
    ASSERT_TRUE(o.ok);

    // Classes by key (with the rank, which the key's length does not show),
    // numbered in the order of their first block: the output numbers.
    std::map<std::pair<std::size_t, std::vector<int>>, int> class_of_key;
    std::vector<int> class_of_block;
    std::vector<std::size_t> first_block;
    for (std::size_t i = 0; i < f.blocks.size(); ++i) {
      const auto [it, fresh] = class_of_key.try_emplace({f.blocks[i].size(), f.truth[i].key},
                                                        static_cast<int>(first_block.size()) + 1);
      if (fresh) first_block.push_back(i);
      class_of_block.push_back(it->second);
    }
    const kodra_test::run_frame frame = kodra_test::parse_run_frame(r.out);
    ASSERT_TRUE(frame.ok) << r.out;
    EXPECT_EQ(frame.blocks, static_cast<int>(f.blocks.size()));
    EXPECT_EQ(frame.ne, static_cast<int>(first_block.size()));
    ASSERT_EQ(o.blocks.size(), first_block.size());

    std::map<int, int> output_of_input;
    for (const auto& e : o.equivalences) output_of_input[e.input] = e.output;
    for (std::size_t i = 0; i < f.blocks.size(); ++i) {
      const int input = static_cast<int>(i) + 1;
      const bool first = first_block[static_cast<std::size_t>(class_of_block[i] - 1)] == i;
      if (first) {
        EXPECT_EQ(output_of_input.count(input), 0u) << "block " << input << " is new";
      } else {
        EXPECT_EQ(output_of_input[input], class_of_block[i]) << "block " << input;
      }
    }
    EXPECT_EQ(o.equivalences.size(), f.blocks.size() - first_block.size());

    // The group orders. Ranks 1 and 2: the stabiliser in PGammaL. Rank 3
    // and more: the group the stabiliser induces on the distinct points in
    // the coarse structure, the stabiliser itself in the structure over
    // every point; the two agree when only the identity fixes every point.
    for (std::size_t j = 0; j < first_block.size(); ++j) {
      const std::size_t i = first_block[j];
      const kodra_test::semilinear_points& t = f.truth[i];
      EXPECT_EQ(o.blocks[j].number, static_cast<int>(j) + 1);
      EXPECT_EQ(o.blocks[j].rows, static_cast<int>(f.blocks[i].size()));
      const std::string stabiliser = std::to_string(t.stabiliser);
      if (f.blocks[i].size() <= 2 || t.fixing_every_point == 1)
        EXPECT_EQ(o.blocks[j].order, stabiliser) << "output " << j + 1;
      else
        EXPECT_TRUE(o.blocks[j].order == stabiliser ||
                    o.blocks[j].order == std::to_string(t.stabiliser / t.fixing_every_point))
            << "output " << j + 1 << ": " << o.blocks[j].order;
    }

    // Both structures were used where the field allows the coarse one.
    std::smatch counters;
    ASSERT_TRUE(std::regex_search(frame.elapsed_line, counters, std::regex(R"(alllpg (\d+))")));
    const int finer = std::stoi(counters[1]);
    if (q == 4) {
      EXPECT_EQ(finer, f.geometry_blocks);
    } else {
      EXPECT_LT(finer, f.geometry_blocks);
    }
  }
}

}  // namespace
}  // namespace kodra
