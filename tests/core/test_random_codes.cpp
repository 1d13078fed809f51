// Random-code files: structure of the written blocks, read back with the
// matrix reader; quasi-cyclic codes checked for their cyclic symmetry.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <ctime>
#include <filesystem>
#include <sstream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "core/random_codes.h"
#include "core/records.h"
#include "support/death_output.h"
#include "support/qmat_blocks.h"
#include "support/run_binary.h"
#include "support/scratch_dir.h"

namespace kodra {
namespace {

// The initialiser runs before main, so the scratch folder is registered before the first test
// starts. The tests here write their files under relative names.
[[maybe_unused]] const auto* const scratch = add_scratch_dir_environment();

using matrix = std::vector<std::vector<int>>;  // [row][column], both from 0

// getline drops the line ends, and a line end at the close of the text adds no empty entry, so the
// counts below are exact.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::stringstream s(text);
  for (std::string line; std::getline(s, line);) lines.push_back(line);
  return lines;
}

// A plain copy of one matrix: m rows, n columns, field size q, with entries indexed from 0
// although the reader's own matrices count from 1.
struct block {
  int m, n, q;
  matrix rows;
};

// Every block of the file, through the system's reader.
std::vector<block> read_blocks(const std::string& path) {
  std::vector<block> blocks;
  for (const qmat& c : read_qmat_blocks(read_file(path)))
    blocks.push_back({c.m, c.n, c.q, qmat_entries(c)});
  return blocks;
}

// Rank over the prime field GF(p) by elimination on a copy.
int rank_mod(matrix a, int p) {
  // Needs a prime p and entries that are not negative. `rank` is both the count so far and the row
  // where the next pivot goes.
  int rank = 0;
  const int cols = a.empty() ? 0 : static_cast<int>(a[0].size());
  for (int c = 0; c < cols && rank < static_cast<int>(a.size()); ++c) {
    int pivot = -1;
    // The loop runs on after a hit and so keeps the last usable row; which one is taken does not
    // change the rank.
    for (int r = rank; r < static_cast<int>(a.size()); ++r)
      if (a[r][c] % p != 0) pivot = r;
    // The column has no pivot below the finished rows, so `rank` stays and the next column is
    // tried for the same row.
    if (pivot < 0) continue;
    std::swap(a[pivot], a[rank]);
    // The inverse is found by trial. For 3 modulo 7 it stops at 5, since 15 % 7 = 1. The search
    // ends because p is prime and the pivot is not 0 modulo p.
    int inv = 1;
    while (a[rank][c] * inv % p != 1) ++inv;
    for (int& x : a[rank]) x = x * inv % p;
    for (int r = 0; r < static_cast<int>(a.size()); ++r) {
      if (r == rank || a[r][c] == 0) continue;
      // Copied first, because the loop below overwrites a[r][c] when j reaches c and the later
      // columns still need the old value.
      const int factor = a[r][c];
      // % keeps the sign of a negative difference, so p is added before the second reduction:
      // modulo 7, 1 - 3 gives -2 and then 5.
      for (int j = 0; j < cols; ++j) a[r][j] = ((a[r][j] - factor * a[rank][j]) % p + p) % p;
    }
    ++rank;
  }
  return rank;
}

TEST(RandomSystematic, FourBinaryBlocksWithIdentityAndOnesColumn) {
  ASSERT_TRUE(gen_random_systematic("EXAM", 10, 3, 2, 4));
  const auto lines = lines_of(read_file("EXAM"));
  // One empty line, then four blocks of a header and three rows, 17 lines in all. The header of
  // block i is at index 1 + (i - 1) * 4, that is 1, 5, 9 and 13.
  ASSERT_EQ(lines.size(), 1u + 4 * 4);
  EXPECT_EQ(lines[0], "");  // the file starts with one line end
  for (int i = 1; i <= 4; ++i) {
    EXPECT_EQ(lines[1 + (i - 1) * 4], "? 3 10 2 " + std::to_string(i) + " ");
    for (int r = 1; r <= 3; ++r) EXPECT_EQ(lines[1 + (i - 1) * 4 + r].size(), 10u);
  }
  const auto blocks = read_blocks("EXAM");
  ASSERT_EQ(blocks.size(), 4u);
  for (const block& b : blocks) {
    EXPECT_EQ(b.m, 3);
    EXPECT_EQ(b.n, 10);
    EXPECT_EQ(b.q, 2);
    for (int j = 0; j < 3; ++j) {
      for (int c = 0; c < 3; ++c) EXPECT_EQ(b.rows[j][c], j == c ? 1 : 0);
      // Column k + 1, index 3 here, is all ones. The columns after it are random, so their range
      // is all that can be checked.
      EXPECT_EQ(b.rows[j][3], 1);
      for (int c = 4; c < 10; ++c) EXPECT_LT(b.rows[j][c], 2);
    }
  }
}

TEST(RandomSystematic, FieldsAboveTenUseCommaRows) {
  ASSERT_TRUE(gen_random_systematic("EXAM", 6, 2, 11, 3));
  const auto lines = lines_of(read_file("EXAM"));
  ASSERT_EQ(lines.size(), 1u + 3 * 3);
  for (int i = 0; i < 3; ++i) {
    for (int r = 1; r <= 2; ++r) {
      const std::string& row = lines[1 + i * 3 + r];
      int commas = 0;
      for (char ch : row) commas += ch == ',';
      // The last entry has its comma too, so six columns give six commas.
      EXPECT_EQ(commas, 6) << row;
      EXPECT_EQ(row.back(), ',');
      // Two identity entries and the one of column k + 1, with their commas, take exactly six
      // characters.
      EXPECT_EQ(row.substr(0, 6), r == 1 ? "1,0,1," : "0,1,1,");
    }
  }
  const auto blocks = read_blocks("EXAM");
  ASSERT_EQ(blocks.size(), 3u);
  for (const block& b : blocks) {
    EXPECT_EQ(b.q, 11);
    for (const auto& row : b.rows)
      for (int x : row) EXPECT_LT(x, 11);
  }
}

TEST(RandomWithOnes, OnlyColumnKPlusOneIsFixed) {
  ASSERT_TRUE(gen_random_with_ones("EXAM", 9, 4, 5, 6));
  const auto blocks = read_blocks("EXAM");
  ASSERT_EQ(blocks.size(), 6u);
  // Gathered over all six blocks, because a single small block could be an identity by chance.
  bool identity_everywhere = true;
  for (const block& b : blocks) {
    EXPECT_EQ(b.m, 4);
    EXPECT_EQ(b.n, 9);
    EXPECT_EQ(b.q, 5);
    for (int j = 0; j < 4; ++j) {
      // Index 4 is column k + 1 for k = 4; the columns before it are random, unlike in the
      // systematic form.
      EXPECT_EQ(b.rows[j][4], 1);
      for (int x : b.rows[j]) EXPECT_LT(x, 5);
      for (int c = 0; c < 4; ++c) identity_everywhere &= b.rows[j][c] == (j == c ? 1 : 0);
    }
  }
  EXPECT_FALSE(identity_everywhere);  // 6 x 16 random entries over GF(5) are not all an identity
}

TEST(RandomQuasiCyclic, IdentityThenCirculantsInvariantUnderTheBlockShift) {
  // The field sizes are prime, as rank_mod requires. With n = 10, k = 3 the blocks do not fill the
  // length, and 5, 3 leaves room for the identity alone.
  for (auto [n, k, q] : {std::tuple{10, 3, 2}, std::tuple{12, 4, 3}, std::tuple{17, 5, 7}, std::tuple{5, 3, 2}}) {
    SCOPED_TRACE(testing::Message() << n << " " << k << " " << q);
    ASSERT_TRUE(gen_random_quasicyclic("EXAM", n, k, q, 3));
    // The number of k x k blocks that fit. The remainder is dropped, so n = 10, k = 3 gives b = 3
    // and 9 columns, and the header names k * b instead of n.
    const int b = n / k;
    const auto lines = lines_of(read_file("EXAM"));
    ASSERT_EQ(lines.size(), 1u + 3 * (k + 1));
    EXPECT_EQ(lines[1], "? " + std::to_string(k) + " " + std::to_string(k * b) + " " + std::to_string(q) + " 1 ");
    const auto blocks = read_blocks("EXAM");
    ASSERT_EQ(blocks.size(), 3u);
    for (const block& g : blocks) {
      ASSERT_EQ(g.m, k);
      ASSERT_EQ(g.n, k * b);
      for (int r = 0; r < k; ++r)
        for (int c = 0; c < k; ++c) EXPECT_EQ(g.rows[r][c], r == c ? 1 : 0);
      // Row r + 1 of each block is row r shifted cyclically one place right.
      for (int t = 0; t < b; ++t)
        for (int r = 1; r < k; ++r)
          for (int c = 0; c < k; ++c)
            EXPECT_EQ(g.rows[r][t * k + c], g.rows[r - 1][t * k + (c + k - 1) % k]);
      // The simultaneous shift inside every block maps the code onto itself.
      matrix shifted = g.rows;
      // Column c of each block moves to c + 1, and the last column wraps to the first: for k = 3
      // the order 0, 1, 2 becomes 1, 2, 0.
      for (int r = 0; r < k; ++r)
        for (int t = 0; t < b; ++t)
          for (int c = 0; c < k; ++c) shifted[r][t * k + (c + 1) % k] = g.rows[r][t * k + c];
      // The shifted rows are put below the original ones. If the rank is still k, they lie in the
      // span of the original rows, so the shift maps the code onto itself.
      matrix stacked = g.rows;
      stacked.insert(stacked.end(), shifted.begin(), shifted.end());
      EXPECT_EQ(rank_mod(g.rows, q), k);
      EXPECT_EQ(rank_mod(stacked, q), k);
    }
  }
}

TEST(RandomCodes, NoBlocksForNumZero) {
  ASSERT_TRUE(gen_random_systematic("EXAM", 5, 2, 3, 0));
  // Zero blocks is a valid request: the call succeeds and leaves just the line end that starts a
  // file.
  EXPECT_EQ(read_file("EXAM"), "\n");
  ASSERT_TRUE(gen_random_quasicyclic("EXAM", 5, 2, 3, 0));
  EXPECT_EQ(read_file("EXAM"), "\n");
}

TEST(RandomCodes, TwoCallsInOneSecondWriteTheSameEntries) {
  for (int attempt = 0; attempt < 3; ++attempt) {
    // The two files are comparable only if both calls fall in the same clock second, so the time
    // is read before the first and after the second.
    const std::time_t before = std::time(nullptr);
    ASSERT_TRUE(gen_random_with_ones("A", 30, 5, 7, 3));
    ASSERT_TRUE(gen_random_with_ones("B", 30, 5, 7, 3));
    if (std::time(nullptr) != before) continue;  // a second boundary fell in between
    EXPECT_EQ(read_file("A"), read_file("B"));
    return;
  }
}

TEST(RandomCodes, BadParametersLeaveTheFileUntouched) {
  struct bad { int n, k, q, num; };
  // The fields are n, k, q, num. Sizes 6 and 10 are no prime powers, and 67 is refused although it
  // is prime. n = k = 3 leaves no room for the column of ones, so it is bad here but not for the
  // quasi-cyclic writer.
  const bad with_ones[] = {{10, 0, 2, 4}, {10, -1, 2, 4}, {10, 3, 0, 4}, {10, 3, 1, 4}, {10, 3, -2, 4},
                           {10, 3, 6, 4}, {10, 3, 10, 4}, {10, 3, 67, 4}, {3, 3, 2, 1}, {2, 3, 2, 1},
                           {10, 3, 2, -1}, {-5, 3, 2, 1}};
  const bad quasi[] = {{10, 0, 2, 4}, {2, 3, 2, 1}, {10, 3, 0, 4}, {10, 3, 6, 1}, {10, 3, 2, -1}, {0, 0, 2, 1}};
  const std::string original = "? 1 1 2\n1\n";
  // A generic parameter lets one check serve all three writers. The file is written afresh each
  // time, so a change is traced to the call just made.
  auto check = [&](auto writer, const bad& p) {
    write_file("EXAM", original);
    testing::internal::CaptureStdout();
    const bool ok = writer("EXAM", p.n, p.k, p.q, p.num);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_FALSE(ok) << p.n << " " << p.k << " " << p.q << " " << p.num;
    EXPECT_FALSE(out.empty());
    EXPECT_EQ(out.find("OK"), std::string::npos);
    EXPECT_EQ(read_file("EXAM"), original);
  };
  for (const bad& p : with_ones) {
    check(gen_random_systematic, p);
    check(gen_random_with_ones, p);
  }
  for (const bad& p : quasi) check(gen_random_quasicyclic, p);
  // The boundary values are accepted.
  testing::internal::CaptureStdout();
  // n = k + 1 is the shortest systematic length, the identity and the column of ones. In the next
  // line n = k leaves the identity alone, over a field of 64 elements.
  EXPECT_TRUE(gen_random_systematic("EXAM", 4, 3, 2, 1));
  EXPECT_TRUE(gen_random_quasicyclic("EXAM", 3, 3, 64, 1));
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

TEST(RandomCodes, SizesPastTheLimitsAreRefusedBeforeTheFileIsOpened) {
  const std::string original = "? 1 1 2\n1\n";
  struct big {
    bool quasi;
    int n, k, q, num;
    const char* message;
  };
  // Two separate limits are tested: the entries of a single block, and the size of the whole file.
  const char* kEntries = "could not be read back; no file written\n";
  const char* kFile = "would pass 1024 MB; no file written\n";
  // The product 40000 * 30000 still fits in an int and is refused all the same, so the entry limit
  // lies below the int range. The block of 500 x 1000 over 64 elements takes about 1.5 MB, and 800
  // of them pass the file limit; at one character an entry they would take about 400 MB and stay
  // below it.
  const big cases[] = {
      {true, 2147483647, 1, 2, 1, kEntries},      // one row of 2^31 - 1 columns
      {true, 100000, 100000, 2, 1, kEntries},     // 10^10 entries
      {false, 2147483647, 1, 2, 1, kEntries},
      {false, 40000, 30000, 2, 1, kEntries},      // 1.2 * 10^9 entries
      {false, 10, 3, 2, 2147483647, kFile},       // about 86 GB of small blocks
      {false, 1001, 1000, 2, 1100, kFile},        // 1100 blocks of about 1 MB
      {false, 1000, 500, 64, 800, kFile},         // comma rows take three characters an entry
      {true, 2000, 1000, 2, 1000, kFile},
  };
  for (const big& c : cases) {
    SCOPED_TRACE(std::to_string(c.n) + " " + std::to_string(c.k) + " " + std::to_string(c.num));
    write_file("EXAM", original);
    testing::internal::CaptureStdout();
    const bool ok = c.quasi ? gen_random_quasicyclic("EXAM", c.n, c.k, c.q, c.num)
                            : gen_random_systematic("EXAM", c.n, c.k, c.q, c.num);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_FALSE(ok);
    // The start and the end of the message are fixed here; the figures between them are left open.
    EXPECT_TRUE(out.starts_with(" Invalid sizes: ")) << out;
    EXPECT_TRUE(out.ends_with(c.message)) << out;
    EXPECT_EQ(read_file("EXAM"), original);
  }
}

// A full disk (a file-size limit in the child) ends the program with one
// message naming the file, and the file written over keeps every byte: the
// new content goes to a file beside it, which is removed.
TEST(RandomCodes, FailedWriteEndsTheProgramAndKeepsTheOldFile) {
  const std::string old = "? 1 3 2 kept\n011\n";
  std::filesystem::create_directory("replaced");
  write_file("replaced/kept", old);
  // A relative link target is resolved from the link's own folder, so "kept" means replaced/kept.
  std::filesystem::create_symlink("kept", "replaced/link");
  // The size limit is set inside the child process that EXPECT_EXIT starts, so it does not hold
  // for the later writes of this test. Forty blocks of about 45 bytes are far past 100 bytes.
  EXPECT_EXIT(TO_STDERR({
                limit_file_size(100);
                gen_random_systematic("replaced/kept", 10, 3, 2, 40);
              }),
              ::testing::ExitedWithCode(1), "^ Writing the file replaced/kept failed");
  EXPECT_EXIT(TO_STDERR({
                limit_file_size(100);
                gen_random_quasicyclic("replaced/link", 9, 3, 11, 2000);
              }),
              ::testing::ExitedWithCode(1), "^ Writing the file replaced/link failed");
  EXPECT_EQ(read_file("replaced/kept"), old);
  // directory_iterator leaves out "." and "..", so a leftover temporary file would raise the count
  // to 3.
  int entries = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator("replaced")) ++entries;
  EXPECT_EQ(entries, 2);  // the file and its link, no file left beside them
  // Written through the link: the file it names is replaced, the link stays.
  ASSERT_TRUE(gen_random_systematic("replaced/link", 10, 3, 2, 1));
  EXPECT_TRUE(std::filesystem::is_symlink("replaced/link"));
  EXPECT_EQ(read_blocks("replaced/kept").size(), 1u);
  // The tests of this program share one scratch folder, so entries that later tests do not expect
  // are removed; the test below does the same at its end.
  std::filesystem::remove_all("replaced");
}

// A name that is not a regular file is refused before anything is written:
// a FIFO would block the open, a device would swallow the codes.
TEST(RandomCodes, NamesThatAreNoRegularFileAreRefused) {
  ASSERT_EQ(mkfifo("fifo", 0600), 0);
  std::filesystem::create_directory("folder");
  // The target is never created. A write through this link would create "gone", which the check
  // near the end rules out.
  std::filesystem::create_symlink("gone", "dangling");
  const struct {
    const char* path;
    const char* message;
  } cases[] = {
      {"fifo", " The file fifo is not a regular file; nothing is written\n"},
      {"folder", " The file folder is not a regular file; nothing is written\n"},
      {"/dev/full", " The file /dev/full is not a regular file; nothing is written\n"},
      {"dangling", " The file dangling is a link to no file; nothing is written\n"},
  };
  for (const auto& c : cases) {
    testing::internal::CaptureStdout();
    EXPECT_FALSE(gen_random_systematic(c.path, 10, 3, 2, 1)) << c.path;
    EXPECT_FALSE(gen_random_quasicyclic(c.path, 10, 3, 2, 1)) << c.path;
    const std::string out = testing::internal::GetCapturedStdout();
    // The message is expected twice, once from each generator, with no other output.
    EXPECT_EQ(out, std::string(c.message) + c.message);
  }
  EXPECT_TRUE(std::filesystem::is_empty("folder"));
  EXPECT_FALSE(std::filesystem::exists("gone"));
  for (const char* name : {"fifo", "folder", "dangling"}) std::filesystem::remove(name);
}

TEST(RandomCodes, UnopenableFileIsReported) {
  testing::internal::CaptureStdout();
  // The folder part of the name does not exist, so the file cannot be created, and the writers
  // must not create the folder either.
  EXPECT_FALSE(gen_random_systematic("no_such_folder/EXAM", 10, 3, 2, 1));
  EXPECT_FALSE(gen_random_quasicyclic("no_such_folder/EXAM", 10, 3, 2, 1));
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("no_such_folder/EXAM"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists("no_such_folder"));
}

TEST(RandomCodes, NamedFilesInTheCurrentFolder) {
  // The file name is built from the arguments as n_k.q, so 7, 3, 5 gives "7_3.5"; the last
  // argument is the number of blocks.
  ASSERT_TRUE(gen_random_matrices_named(7, 3, 5, 2));
  auto blocks = read_blocks("7_3.5");
  ASSERT_EQ(blocks.size(), 2u);
  EXPECT_EQ(blocks[0].m, 3);
  EXPECT_EQ(blocks[0].n, 7);
  ASSERT_TRUE(gen_random_matrices_named(4, 2, 13, 1));
  blocks = read_blocks("4_2.13");
  ASSERT_EQ(blocks.size(), 1u);
  EXPECT_EQ(blocks[0].q, 13);
  // Here 6 and 4 are upper bounds: each of the five blocks has its own size, up to 4 rows and 6
  // columns, while the file name still carries the bounds.
  ASSERT_TRUE(gen_random_sizes(6, 4, 3, 5));
  blocks = read_blocks("6_4.3");
  ASSERT_EQ(blocks.size(), 5u);
  for (const block& b : blocks) {
    EXPECT_GE(b.m, 1);
    EXPECT_LE(b.m, 4);
    EXPECT_GE(b.n, 1);
    EXPECT_LE(b.n, 6);
  }
}

TEST(CirculantHelpers, ShiftIdentityAndCirculant) {
  qmat c;
  qmat_init(c, 4, 4, 5);
  c.k = 4;
  const int first[] = {1, 2, 3, 4};
  // Filling row 1 is enough, since make_circulant derives the others from it. Indices of a qmat
  // start at 1.
  for (int j = 1; j <= 4; ++j) c.a[1][j] = static_cast<uint8_t>(first[j - 1]);
  make_circulant(c);
  // Each row is the one above moved one place to the right, with the last entry wrapping to the
  // front: 1 2 3 4 becomes 4 1 2 3.
  const int expected[4][4] = {{1, 2, 3, 4}, {4, 1, 2, 3}, {3, 4, 1, 2}, {2, 3, 4, 1}};
  for (int i = 1; i <= 4; ++i)
    for (int j = 1; j <= 4; ++j) EXPECT_EQ(c.a[i][j], expected[i - 1][j - 1]);
  // The matrix still holds the circulant, so set_identity has to write the zeros off the diagonal
  // as well as the ones on it.
  set_identity(c);
  for (int i = 1; i <= 4; ++i)
    for (int j = 1; j <= 4; ++j) EXPECT_EQ(c.a[i][j], i == j ? 1 : 0);
}

}  // namespace
}  // namespace kodra
