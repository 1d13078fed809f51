// The isoduality check against a brute-force classification of every
// binary [n, n/2] code for n <= 6, its report format, and the blocks it
// skips.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "core/init.h"
#include "core/shared_state.h"
#include "equivalence/store.h"
#include "generation/tamsa.h"
#include "support/gen_run.h"
#include "support/run_binary.h"
#include "support/scratch_dir.h"

namespace kodra {
namespace {

// ---- Binary codes as sets of words (bit c = coordinate c) ----

using words = std::vector<uint32_t>;

words span(const words& rows) {
  words out{0};
  for (uint32_t r : rows) {
    const std::size_t size = out.size();
    for (std::size_t i = 0; i < size; ++i) out.push_back(out[i] ^ r);
  }
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return out;
}

words dual_of(const words& code, int n) {
  words out;
  for (uint32_t x = 0; x < (1u << n); ++x)
    if (std::all_of(code.begin(), code.end(),
                    [&](uint32_t c) { return __builtin_popcount(x & c) % 2 == 0; }))
      out.push_back(x);
  return out;
}

// The least sorted word list over every permutation of the coordinates.
words canonical(const words& code, int n) {
  std::vector<int> perm(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) perm[static_cast<std::size_t>(i)] = i;
  words best;
  do {
    words image;
    for (uint32_t c : code) {
      uint32_t x = 0;
      for (int i = 0; i < n; ++i)
        if (c >> i & 1) x |= 1u << perm[static_cast<std::size_t>(i)];
      image.push_back(x);
    }
    std::sort(image.begin(), image.end());
    if (best.empty() || image < best) best = image;
  } while (std::next_permutation(perm.begin(), perm.end()));
  return best;
}

// One generator (k rows) per class of binary [n, k] codes, and whether the
// class is isodual.
struct binary_class {
  words rows;
  bool isodual;
};

std::vector<binary_class> classes_of(int n, int k) {
  std::set<words> seen, codes;
  std::vector<binary_class> out;
  // Every k-subset of rows spanning a k-dimensional code; the first
  // generator met for a class is kept.
  std::vector<uint32_t> rows;
  std::function<void(uint32_t)> pick = [&](uint32_t from) {
    if (static_cast<int>(rows.size()) == k) {
      const words code = span(rows);
      if (code.size() != (1u << k) || !codes.insert(code).second) return;
      const words key = canonical(code, n);
      if (!seen.insert(key).second) return;
      out.push_back({rows, canonical(dual_of(code, n), n) == key});
      return;
    }
    for (uint32_t r = from; r < (1u << n); ++r) {
      rows.push_back(r);
      pick(r + 1);
      rows.pop_back();
    }
  };
  pick(1);
  return out;
}

std::string block(const words& rows, int n, int q = 2) {
  std::string s = "?" + std::to_string(rows.size()) + " " + std::to_string(n) + " " +
                  std::to_string(q) + "\n";
  for (uint32_t r : rows) {
    for (int c = 0; c < n; ++c) s += (r >> c & 1) ? '1' : '0';
    s += "\n";
  }
  return s;
}

std::string rows_block(const std::vector<std::string>& rows) {
  std::string s = "?" + std::to_string(rows.size()) + " " + std::to_string(rows[0].size()) + " 2\n";
  for (const auto& r : rows) s += r + "\n";
  return s;
}

// The rows of every block of out_iso.txt, in order.
std::vector<words> blocks_of(const std::string& text, int n) {
  std::vector<words> out;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] != '?') continue;
    std::istringstream head(line.substr(1));
    int k = 0;
    head >> k;
    words rows;
    for (int r = 0; r < k && std::getline(in, line); ++r) {
      uint32_t x = 0;
      for (int c = 0; c < n; ++c)
        if (line[static_cast<std::size_t>(c)] == '1') x |= 1u << c;
      rows.push_back(x);
    }
    out.push_back(rows);
  }
  return out;
}

class isoduality : public scratch_dir_test {
 protected:
  void SetUp() override {
    scratch_dir_test::SetUp();
    init_globals();
    hash_table_size = 555;
    std::filesystem::create_directory("RES_DIR");
    work_dir = "RES_DIR/";
    real_aut_mode = 1;
  }
  // Runs the check on `input` and returns out_iso.txt and the console.
  std::string check(const std::string& input, int kind = 1) {
    write_file("RES_DIR/inp_iso.txt", input);
    ::testing::internal::CaptureStdout();
    check_isoduality(kind);
    console = ::testing::internal::GetCapturedStdout();
    return read_file("RES_DIR/out_iso.txt");
  }
  std::string console;
};

// Reports: the dual's block "\n? k n 2 0 c  " and the code's "?k n 2 0 0".
int reports(const std::string& out) {
  int count = 0;
  for (std::size_t at = out.find("\n? "); at != std::string::npos; at = out.find("\n? ", at + 1))
    ++count;
  return count;
}

TEST_F(isoduality, every_binary_code_of_length_up_to_six) {
  for (int n : {2, 4, 6}) {
    SCOPED_TRACE("n = " + std::to_string(n));
    const std::vector<binary_class> classes = classes_of(n, n / 2);
    std::string input;
    int isodual = 0;
    for (const binary_class& c : classes) {
      input += "a code:\n" + block(c.rows, n);
      isodual += c.isodual;
    }
    const std::string out = check(input);
    EXPECT_EQ(reports(out), isodual);
    // Every code block reported is one of the isodual ones.
    std::set<words> isodual_keys;
    for (const binary_class& c : classes)
      if (c.isodual) isodual_keys.insert(canonical(span(c.rows), n));
    const std::vector<words> blocks = blocks_of(out, n);
    ASSERT_EQ(static_cast<int>(blocks.size()), 2 * isodual);
    for (std::size_t b = 1; b < blocks.size(); b += 2) {  // the codes, after their duals
      const words& rows = blocks[b];
      EXPECT_EQ(isodual_keys.count(canonical(span(rows), n)), 1u);
      EXPECT_EQ(canonical(span(blocks[b - 1]), n), canonical(dual_of(span(rows), n), n));
    }
  }
}

TEST_F(isoduality, report_format) {
  const std::string out = check(rows_block({"100011", "010101", "001110"}) + rows_block({"1000", "0111"}));
  EXPECT_EQ(reports(out), 1);
  // The dual's block first, then the code itself.
  ASSERT_EQ(out.substr(0, 15), "\n? 3 6 2 0 1  \n");
  const std::size_t code = out.find("?3 6 2 0 0\n100011\n010101\n001110\n");
  ASSERT_NE(code, std::string::npos);
  EXPECT_EQ(code, 15u + 3 * 7);
  EXPECT_EQ(out.size(), code + 11 + 3 * 7);
  // kind 2: the code blocks only; kind 3: every code, the store's answer in
  // the dual's header.
  EXPECT_EQ(check(rows_block({"100011", "010101", "001110"}), 2),
            "?3 6 2 0 0\n100011\n010101\n001110\n");
  const std::string all = check(rows_block({"1000", "0111"}) + rows_block({"100011", "010101", "001110"}), 3);
  EXPECT_EQ(all.substr(0, 13), "\n? 2 4 2 1 1 ");
  EXPECT_NE(all.find("\n? 3 6 2 0 2  \n"), std::string::npos);
}

// Invariants left on by a generation (or any labelling before) must not
// colour the check.
TEST_F(isoduality, stale_input_invariants_are_dropped) {
  invt_allocate();
  invt.addinp = 1;
  for (int i = 1; i <= 64; ++i) invt.INPinvcolval[i] = i % 5;
  const std::string self_dual = rows_block({"11000000", "00110000", "00001100", "00000011"}) +
                                rows_block({"11110000", "00111100", "00001111", "01010101"});
  EXPECT_EQ(reports(check(self_dual)), 2);
  EXPECT_EQ(invt.addinp, 0);
}

TEST_F(isoduality, files_and_blocks_that_are_not_checked) {
  std::filesystem::remove("RES_DIR/inp_iso.txt");
  write_file("RES_DIR/out_iso.txt", "old");
  ::testing::internal::CaptureStdout();
  check_isoduality(1);
  console = ::testing::internal::GetCapturedStdout();
  EXPECT_NE(console.find("RES_DIR/inp_iso.txt do not exist"), std::string::npos);
  EXPECT_EQ(read_file("RES_DIR/out_iso.txt"), "");
  EXPECT_EQ(check(""), "");
  // Ternary, n != 2k, dependent rows, a letter, sizes past the tables: named
  // and skipped; the isodual code after them is still reported.
  const std::string input = "?2 4 3\n1011\n0112\n" + rows_block({"100", "010"}) +
                            rows_block({"1100", "1100"}) + "?2 4 2\n10a1\n0101\n" +
                            "?200 400 2\n" + "text between codes\r\n" +
                            "?3 6 2 crlf\r\n100011\r\n010101\r\n001110\r\n";
  const std::string out = check(input);
  EXPECT_EQ(reports(out), 1);
  EXPECT_NE(out.find("?3 6 2 0 0\n100011\n010101\n001110\n"), std::string::npos);
  for (int b = 1; b <= 5; ++b)
    EXPECT_NE(console.find(" Code " + std::to_string(b) + " of RES_DIR/inp_iso.txt is not checked"),
              std::string::npos)
        << b;
  EXPECT_EQ(console.find(" Code 6 of"), std::string::npos);
}

}  // namespace
}  // namespace kodra
