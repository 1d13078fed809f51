// Writers of the matrix text format and of results: exact bytes of the block
// forms, round trips through the reader, bit-sliced digits, the equivalence
// line, spectra and information sets.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "core/bits.h"
#include "core/infset.h"
#include "core/shared_state.h"
#include "core/writers.h"
#include "support/qmat_blocks.h"
#include "support/run_binary.h"
#include "support/scratch_dir.h"

namespace kodra {
namespace {

namespace fs = std::filesystem;

using Writers = scratch_dir_test;

// Everything `write` puts into an open stream.
template <class F>
std::string written_by(F write) {
  std::FILE* f = std::tmpfile();
  write(f);
  std::fflush(f);
  std::rewind(f);
  std::string text;
  for (int ch = std::getc(f); ch != EOF; ch = std::getc(f)) text.push_back(static_cast<char>(ch));
  std::fclose(f);
  return text;
}

qmat make_qmat(int q, const std::vector<std::vector<int>>& rows) {
  qmat c;
  qmat_init(c, static_cast<int>(rows.size()), static_cast<int>(rows[0].size()), q);
  for (std::size_t i = 0; i < rows.size(); ++i)
    for (std::size_t j = 0; j < rows[i].size(); ++j)
      c.a[static_cast<int>(i) + 1][static_cast<int>(j) + 1] = static_cast<uint8_t>(rows[i][j]);
  return c;
}

TEST_F(Writers, BlockHeadersAndRowsByteForByte) {
  const qmat bin = make_qmat(2, {{0, 1, 1}, {1, 0, 1}});
  EXPECT_EQ(written_by([&](std::FILE* f) { write_qmat(f, bin, 2, 7); }),
            "\n? 2 3 2 7 \n011\n101\n");
  // Capacities: rows 0..2, columns rounded up to 16.
  EXPECT_EQ(written_by([&](std::FILE* f) { write_qmat_ext(f, bin, 2, 7, "168"); }),
            "\n? 2 3 2 7 2 16  \n011\n101\nG= 168 \n");
  const qmat big = make_qmat(11, {{10, 3}});
  EXPECT_EQ(written_by([&](std::FILE* f) { write_qmat(f, big, 1, 1); }), "\n? 1 2 11 1 \n10,3,\n");
  // Only the first `rows` rows are written.
  EXPECT_EQ(written_by([&](std::FILE* f) { write_qmat(f, bin, 1, 3); }), "\n? 1 3 2 3 \n011\n");
  // A group order past 2^64 goes out exactly (22! for the 22 x 22 identity).
  EXPECT_EQ(written_by([&](std::FILE* f) {
              write_qmat_ext(f, bin, 0, 1, "1124000727777607680000");
            }),
            "\n? 0 3 2 1 2 16  \nG= 1124000727777607680000 \n");

  // Writers no program calls, on the same matrix: transposes, zero columns
  // and every index of the rows.
  const qmat z = make_qmat(3, {{0, 2, 1}, {0, 1, 0}});
  EXPECT_EQ(written_by([&](std::FILE* f) { write_transposed_6(f, z, 2, 4); }),
            "\n? 3 2 3 4 2 16  \n00\n21\n10\n");
  EXPECT_EQ(written_by([&](std::FILE* f) { write_qmat_skip_zero_cols(f, z, 2, 4); }),
            "\n? 2 2 3 4 \n21\n10\n");
  qmat h = make_qmat(2, {{1, 0}});
  h.a[0][-1] = 5;
  h.a[1][-1] = 1;
  h.a[1][0] = 2;
  EXPECT_EQ(written_by([&](std::FILE* f) { write_mat_all_indices(f, h, 1, 9); }),
            "\n? 1 2 2 9 1 16  \n5,0,0,0,\n1,2,1,0,\n");
  append_qmat_transposed("t.txt", z, 2, 4);
  append_qmat_binary("t.txt", bin, 2, 5, 6);
  append_binary_mat_6("t.txt", bin, 1, 8);
  EXPECT_EQ(read_file("t.txt"),
            "\n? 3 2 3 4 \n00\n21\n10\n"
            "\n? 2 3 2 5 6  \n011\n101\n"
            "\n? 1 3 2 8 2 16  \n011\n");

  imat im;
  imat_init(im, 1, 2, 3);
  im.a[0][0] = 4;
  im.a[1][2] = 7;
  append_imat("i.txt", im, 1, 2);
  lmat lm;
  lmat_init(lm, 1, 1, 2);
  lm.a[1][0] = 3;
  lm.a[1][1] = 123456789012ull;
  append_lmat("i.txt", lm, 1, 5);
  EXPECT_EQ(read_file("i.txt"),
            "\n? 1 2 3 2 1 2  \n4,0,0,\n0,0,7,\n"
            "\n? 1 1 2 5 1 1  \n3,123456789012,\n");
}

TEST_F(Writers, BlocksReadBackAsTheSameMatrix) {
  struct shape {
    int q, m, n;
  };
  const std::vector<shape> shapes = {{2, 4, 7},  {3, 3, 12}, {9, 2, 5},  {11, 3, 6},
                                     {16, 2, 17}, {64, 3, 4}, {11, 2, 1}, {64, 3, 1}};
  for (const shape& s : shapes) {
    SCOPED_TRACE(testing::Message() << "q=" << s.q << " m=" << s.m << " n=" << s.n);
    qmat c;
    qmat_init(c, s.m, s.n, s.q);
    // Every value of the field shows up, the largest ones in the last row.
    for (int i = 1; i <= s.m; ++i)
      for (int j = 1; j <= s.n; ++j)
        c.a[i][j] = static_cast<uint8_t>(i == s.m ? s.q - j % 2 - 1 : (7 * i + 3 * j) % s.q);
    const std::string text = written_by([&](std::FILE* f) {
      write_qmat(f, c, s.m, 12);
      write_qmat_ext(f, c, s.m, 13, "1124000727777607680000");
    });
    // The block after the information sets, each row with its " tt=" tail.
    std::filesystem::remove("sets.txt");
    write_infsets_and_mat("sets.txt", c, s.m, 14);
    const std::vector<qmat> back = read_qmat_blocks(text + read_file("sets.txt"));
    ASSERT_EQ(back.size(), 3u);
    for (const qmat& b : back) {
      EXPECT_EQ(b.q, s.q);
      EXPECT_EQ(qmat_entries(b), qmat_entries(c));
    }
    EXPECT_EQ(back[0].label, " 12 ");
    EXPECT_EQ(back[1].label, " 13 " + std::to_string(c.mcap) + " " + std::to_string(c.ncap) + "  ");
  }
}

// The comma form takes entries of 10 and more over any q whose digits lie
// below q (12 over GF(3), 10 and 11 over GF(2)). One character per entry
// cannot carry them: a digit row "1100" would read back as 1, 1, 0, 0. Each
// digit writer puts a row line holding such an entry in the comma form, so the
// block reads back as it was read; the other rows keep their digits.
TEST_F(Writers, EntriesOfTenAndMoreFromCommaRowsReadBackEqual) {
  const std::vector<qmat> read =
      read_qmat_blocks("? 2 3 2\n10,11,0,\n1,0,1,\n? 2 2 3\n0,12,\n1,2,\n");
  ASSERT_EQ(read.size(), 2u);
  EXPECT_EQ(qmat_entries(read[0]), (std::vector<std::vector<int>>{{10, 11, 0}, {1, 0, 1}}));
  EXPECT_EQ(written_by([&](std::FILE* f) { write_qmat(f, read[0], 2, 1); }),
            "\n? 2 3 2 1 \n10,11,0,\n101\n");
  for (const qmat& c : read) {
    std::vector<std::vector<int>> transposed(static_cast<std::size_t>(c.n));
    for (const std::vector<int>& row : qmat_entries(c))
      for (std::size_t j = 0; j < row.size(); ++j) transposed[j].push_back(row[j]);
    const std::string text = written_by([&](std::FILE* f) {
      write_qmat(f, c, c.m, 1);
      write_qmat_ext(f, c, c.m, 2, "1");
      write_qmat_skip_zero_cols(f, c, c.m, 3);  // no zero column here
      write_transposed_6(f, c, c.m, 4);
    });
    fs::remove("t.txt");
    append_qmat_transposed("t.txt", c, c.m, 5);
    if (c.q == 2) {  // these two always write q = 2
      append_binary_mat_6("t.txt", c, c.m, 6);
      append_qmat_binary("t.txt", c, c.m, 7, 8);
    }
    const std::vector<qmat> back = read_qmat_blocks(text + read_file("t.txt"));
    ASSERT_EQ(back.size(), c.q == 2 ? 7u : 5u);
    for (std::size_t b = 0; b < back.size(); ++b) {
      SCOPED_TRACE(testing::Message() << "q=" << c.q << " block " << b + 1);
      const bool turned = b == 3 || b == 4;
      EXPECT_EQ(qmat_entries(back[b]), turned ? transposed : qmat_entries(c));
    }
  }
}

// A bit-sliced matrix of `rows` rows and `words` words per row, all clear.
wmat make_wmat(int rows, int words, int q) {
  wmat w;
  wmat_init(w, rows, words, q);
  for (int i = 0; i <= rows; ++i)
    for (int t = -1; t <= words; ++t) w.a[i][t] = w.b[i][t] = 0;
  return w;
}

void set(uint64_t* row, int p) { row[1 + (p - 1) / 64] |= 1ull << ((p - 1) % 64); }

TEST_F(Writers, BitSlicedRowsAsDigits) {
  // GF(2): coordinate p is bit (p-1) mod 64 of word 1 + (p-1)/64.
  wmat w2 = make_wmat(1, 3, 2);
  for (int p : {1, 63, 64, 65, 128, 129}) set(w2.a[1], p);
  std::string digits(129, '0');
  for (int p : {1, 63, 64, 65, 128, 129}) digits[static_cast<std::size_t>(p - 1)] = '1';
  EXPECT_EQ(written_by([&](std::FILE* f) { write_wmat(f, w2, 1, 129, 2, 4); }),
            "\n? 1 129 2 4  \n" + digits + "\n");

  // GF(3): (1,1) = 0, (1,0) = 1, (0,1) = 2, (0,0) no entry, printed 5.
  wmat w3 = make_wmat(2, 2, 3);
  set(w3.a[1], 1);
  set(w3.b[1], 1);
  set(w3.a[1], 2);
  set(w3.b[1], 3);
  for (int p = 1; p <= 70; ++p) {
    set(w3.a[2], p);
    set(w3.b[2], p);  // the zero vector
  }
  EXPECT_EQ(written_by([&](std::FILE* f) { write_wmat(f, w3, 2, 4, 3, 1); }),
            "\n? 2 4 3 1  \n0125\n0000\n");

  // GF(4): entry a + 2b.
  wmat w4 = make_wmat(1, 2, 4);
  set(w4.a[1], 1);
  set(w4.b[1], 2);
  set(w4.a[1], 66);
  set(w4.b[1], 66);
  std::string four(66, '0');
  four[0] = '1';
  four[1] = '2';
  four[65] = '3';
  EXPECT_EQ(written_by([&](std::FILE* f) { write_wmat(f, w4, 1, 66, 4, 2); }),
            "\n? 1 66 4 2  \n" + four + "\n");

  // Other fields have no bit-sliced form: nothing at all, not even a file.
  EXPECT_EQ(written_by([&](std::FILE* f) { write_wmat(f, w4, 1, 66, 5, 2); }), "");
  append_wmat("w.txt", w4, 1, 66, 5, 2);
  EXPECT_FALSE(fs::exists("w.txt"));
  append_wmat("w.txt", w3, 1, 4, 3, 6);
  EXPECT_EQ(read_file("w.txt"), "\n? 1 4 3 6  \n0125\n");

  // The debug dumps use the same map.
  wmat_dump_quaternary_res(w4, 3);
  codeword_store = make_wmat(1, 1, 2);
  codeword_store.a[1][0] = 7;
  codeword_store.a[1][-1] = 8;
  codeword_store.b[1][0] = 9;
  codeword_store.b[1][-1] = 10;
  wmat_dump_binary_res(w2, 2);
  w3.a[2][0] = 42;
  wmat_dump_ternary_res(w3, 3);
  EXPECT_EQ(read_file("RES"), "\n120\n" "10 7 ,8, 9, 10, \n" "\n\n555 0\n012 0\n000 42\n");
}

TEST_F(Writers, EquivalenceLineListsRowsOrColumnsByTr) {
  qmat_init(mat, 3, 5, 2);
  imat_init(stored_labels, 1, 5, 0);
  const int map[6] = {0, 3, 1, 2, 5, 4};
  for (int j = 1; j <= 5; ++j) stored_labels.a[1][j] = map[j];
  stored_number = 2;
  tr_flag = 1;
  EXPECT_EQ(written_by([](std::FILE* f) { write_equiv_result(f, 4); }),
            "\n 4 from input file  equivalent to ->> 2 from output file TR -1\n PERM COL\n"
            " 1 -> 3 ; 2 -> 1 ; 3 -> 2 ;\n");
  tr_flag = 0;
  EXPECT_EQ(written_by([](std::FILE* f) { write_equiv_result(f, 4); }),
            "\n 4 from input file  equivalent to ->> 2 from output file TR -0\n PERM COL\n"
            " 1 -> 3 ; 2 -> 1 ; 3 -> 2 ; 4 -> 5 ; 5 -> 4 ;\n");
}

// Shapes infsettv and mata for a code of length n and dimension k over q,
// with every count cleared.
void shape_code(int k, int n, int q) {
  infset_init(infsettv, k, n, 1);
  mata_init(k, n, q, 3);
  for (auto& v : infsettv.Aspec) v = 0;
  for (auto& v : infsettv.Bspec) v = 0;
  for (auto& v : infsettv.vecrank) v = 0;
  for (auto& v : infsettv.prop) v = 0;
}

TEST_F(Writers, SpectraCountEveryScalarMultiple) {
  shape_code(4, 7, 2);
  infsettv.Aspec[0] = 1;
  infsettv.Aspec[3] = 7;
  EXPECT_EQ(written_by([](std::FILE* f) { write_weight_spectrum(f); }),
            "  \n Weight spectrum: \n  0^1   3^7 ");
  // The ternary Golay code [12,6,6]: 132, 220 and 12 classes of two words.
  shape_code(6, 12, 3);
  infsettv.Aspec[6] = 132;
  infsettv.Aspec[9] = 220;
  infsettv.Aspec[12] = 12;
  EXPECT_EQ(written_by([](std::FILE* f) { write_weight_spectrum(f); }),
            "  \n Weight spectrum: \n  6^264   9^440   12^24 ");
  infsettv.Bspec[6] = 5;
  EXPECT_EQ(written_by([](std::FILE* f) { write_spectrum_b(f); }), " \n  6 ^ 5 ");
  infsettv.prop[2] = 3;
  infsettv.prop[5] = 1;
  append_spectrum_a("s.txt");
  append_spectrum_b("s.txt");
  append_prop("s.txt");
  EXPECT_EQ(read_file("s.txt"), " \n  6 ^ 132   9 ^ 220   12 ^ 12  \nB  6 ^ 5  \n31");
}

TEST_F(Writers, InformationSets) {
  shape_code(7, 28, 2);  // 28 / 7 + 4 = 8 sets
  infsettv.b = 3;
  for (int i = 1; i <= 4; ++i) {
    infsettv.k[static_cast<std::size_t>(i)] = 7;
    for (int t = 1; t <= 7; ++t) infsettv.a[i][t] = 7 * (i - 1) + t;
  }
  infsettv.k[2] = 2;
  // Three sets: the stale fourth is not looked at, no CASE.
  EXPECT_EQ(written_by([](std::FILE* f) { write_infsets(f); }),
            " Information sets:\n  1: 1 2 3 4 5 6 7\n 2: 8 9\n 3: 15 16 17 18 19 20 21\n");
  infsettv.b = 4;
  EXPECT_EQ(written_by([](std::FILE* f) { write_infsets(f); }),
            " Information sets:\n  1: 1 2 3 4 5 6 7CASE\n\n 2: 8 9CASE\n\n"
            " 3: 15 16 17 18 19 20 21CASE\n\n 4: 22 23 24 25 26 27 28CASE\n\n");

  // The positions in no set, then the block with " tt=" lines.
  shape_code(1, 4, 2);
  infsettv.b = 1;
  infsettv.k[1] = 2;
  infsettv.a[1][1] = 1;
  infsettv.a[1][2] = 3;
  infsettv.vecrank[1] = 1;
  infsettv.vecrank[3] = 2;
  qmat c = make_qmat(2, {{1, 0, 1, 1}, {0, 0, 1, 0}});
  c.a[0][5] = 9;  // the byte after the last column of row 0
  write_infsets_and_mat("m.txt", c, 2, 6);
  EXPECT_EQ(read_file("m.txt"),
            " information sets:\n  1: 1 3\n 2 4\n\n? 2 4 2 6 \n1011 tt= 3  9\n0010 tt= 1  9\n");
  // Sixteen columns fill the row: no byte after the last one, 0 is written.
  std::vector<int> ones(16, 1);
  qmat full = make_qmat(2, {ones});
  ASSERT_EQ(full.ncap, 16);
  write_infsets_and_mat("f.txt", full, 1, 1);
  const std::string text = read_file("f.txt");
  EXPECT_TRUE(text.ends_with("\n? 1 16 2 1 \n1111111111111111 tt= 16  0\n")) << text;
}

TEST_F(Writers, BracketStripperAndFixedRecords) {
  write_file("mat025_115x63x11.in", "[[1, 2,3]\n [4 5]]\r\n");
  strip_brackets_tool();
  EXPECT_EQ(read_file("RESS"), "1,2,3\n45\n\n");

  qmat_init(mat, 2, 3, 2);
  for (int j = 1; j <= 3; ++j) {
    mat.a[1][j] = static_cast<uint8_t>(j % 2);
    mat.a[2][j] = 1;
  }
  write_res_bin();
  EXPECT_EQ(read_file("res.bin"), "\n?  2 3 2 \n101\n111\n");

  small_record r;
  r.m = 1;
  r.n = 2;
  r.q = 3;
  r.a.resize(2);
  r.a[1][1] = 2;
  write_res_bin_small(r);
  EXPECT_EQ(read_file("res.bin"), "\n?  1 2 3 \n20\n");

  big_record t;
  t.rows = 2;
  t.columns = 2;
  t.q = 11;
  t.further = 77;
  t.entries[31] = 10;
  t.entries[62] = 4;
  append_bigrecord_matrix("b.txt", t, 3);
  EXPECT_EQ(read_file("b.txt"), "\n?2 2 11 3\n10,0,\n0,4,\n\n 77 \n");
  const std::vector<qmat> back = read_qmat_blocks(read_file("b.txt"));
  ASSERT_EQ(back.size(), 1u);
  EXPECT_EQ(qmat_entries(back[0]), (std::vector<std::vector<int>>{{10, 0}, {0, 4}}));
}

TEST_F(Writers, MoreRowsThanTheRecordHoldsIsReported) {
  const qmat c = make_qmat(2, {{0, 1}});
  EXPECT_EXIT(written_by([&](std::FILE* f) { write_qmat(f, c, 2, 1); }),
              ::testing::ExitedWithCode(1), "assertion failed: \\(rows>c.mcap\\)");
}

}  // namespace
}  // namespace kodra
