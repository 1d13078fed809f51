// The matrix text reader: block forms, label rules, row forms, and every
// fault of a block ending the run with its own report (never a crash).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/field.h"
#include "core/text_format.h"
#include "support/qmat_blocks.h"
#include "support/run_binary.h"
#include "support/scratch_dir.h"

namespace kodra {
namespace {

// Every test runs in a fresh folder: the assertion report writes ERRORq.txt
// into the current one.
using TextFormat = scratch_dir_test;

struct good_case {
  const char* what;
  std::string text;
  int q;
  std::string label;
  std::vector<std::vector<int>> rows;
};

TEST_F(TextFormat, ReadsEveryBlockForm) {
  const std::string long_label(70, 'x');
  const std::string long_row = "011" + std::string(300, '1');
  const std::vector<good_case> cases = {
      {"digit rows, line end right after q", "? 2 3 2\n011\n101\n", 2, "  ",
       {{0, 1, 1}, {1, 0, 1}}},
      {"label is the text after q, blanks included", "? 2 3 5 7 \n0,4,3,\n1,1,1,\n", 5, " 7 ",
       {{0, 4, 3}, {1, 1, 1}}},
      {"comma entries of two digits", "? 1 3 16\n15,3,0,\n", 16, "  ", {{15, 3, 0}}},
      {"comma entries are not compared with q", "? 1 3 3\n12,0,0,\n", 3, "  ", {{12, 0, 0}}},
      {"digit row with trailing text", "? 1 4 2\n0111 tt= 3  0\n", 2, "  ", {{0, 1, 1, 1}}},
      {"empty comma texts read as 0", "? 1 3 2\n,1,,\n", 2, "  ", {{0, 1, 0}}},
      {"text after the n-th comma is ignored", "? 1 2 3\n2,1, rest\n", 3, "  ", {{2, 1}}},
      {"largest comma entry a table can index", "? 1 2 64\n64,63,\n", 64, "  ", {{64, 63}}},
      {"header split over lines", "?\n2 3\n2 hello\n011\n101\n", 2, " hello",
       {{0, 1, 1}, {1, 0, 1}}},
      {"one-column comma rows over GF(11)", "? 2 1 11 1 \n10,\n3,\n", 11, " 1 ", {{10}, {3}}},
      {"CRLF line ends", "? 2 3 2 lbl\r\n011\r\n1,0,1,\r\n", 2, " lbl", {{0, 1, 1}, {1, 0, 1}}},
      {"CRLF right after q", "? 1 2 2\r\n10\r\n", 2, "  ", {{1, 0}}},
      {"label keeps 55 characters, the rest of its line is dropped",
       "? 1 2 2 " + long_label + "\n01\n", 2, " " + std::string(54, 'x'), {{0, 1}}},
      {"a long row line is one row", "? 2 3 2\n" + long_row + "\n110\n", 2, "  ",
       {{0, 1, 1}, {1, 1, 0}}},
      {"last row without a line end", "? 1 3 7\n654", 7, "  ", {{6, 5, 4}}},
  };
  for (const good_case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<qmat> blocks = read_qmat_blocks(c.text);
    ASSERT_EQ(blocks.size(), 1u);
    const qmat& b = blocks[0];
    EXPECT_EQ(b.m, static_cast<int>(c.rows.size()));
    EXPECT_EQ(b.n, static_cast<int>(c.rows[0].size()));
    EXPECT_EQ(b.k, b.m);
    EXPECT_EQ(b.q, c.q);
    EXPECT_EQ(field_q, c.q);
    EXPECT_EQ(b.label, c.label);
    EXPECT_EQ(qmat_entries(b), c.rows);
  }
}

TEST_F(TextFormat, SkipsTextBetweenBlocksAndReusesTheRecord) {
  const std::string text =
      "\n? 3 4 2 1 \n1000\n0100\n0011\n |AUT|=  8   TRANS 0 \n"
      "\n 2 from input file  equivalent to ->> 1 from output file TR -0\n"
      "? 1 2 3 2 \n21\nEND; ALL NONEQU 1\n";
  std::FILE* f = fmemopen(const_cast<char*>(text.data()), text.size(), "r");
  qmat record;  // one record for both blocks, as the runs use input_code
  std::vector<std::vector<std::vector<int>>> seen;
  for (int ch = std::getc(f); ch != EOF; ch = std::getc(f)) {
    if (ch != '?') continue;
    read_qmat(f, record);
    seen.push_back(qmat_entries(record));
  }
  std::fclose(f);
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0], (std::vector<std::vector<int>>{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 1}}));
  EXPECT_EQ(seen[1], (std::vector<std::vector<int>>{{2, 1}}));
  EXPECT_EQ(record.q, 3);
  EXPECT_EQ(field_q, 3);
}

struct bad_case {
  const char* what;
  std::string text;
  const char* condition;  // regex of the report line's condition
};

TEST_F(TextFormat, EveryBlockFaultEndsTheRunWithItsReport) {
  const char* kChar = "\\(!\\(\\(48<=ch\\[i\\]\\)&&\\(48\\+q-1>=ch\\[i\\]\\)\\)\\)";
  const std::vector<bad_case> cases = {
      {"two commas where n = 3", "? 2 3 2\n0,1\n101\n", "\\(\\(com>0\\)&&\\(com!=n\\)\\)"},
      // Only exactly n commas make a comma row.
      {"four commas where n = 3", "? 1 3 2\n0,1,1,0,\n", "\\(\\(com>0\\)&&\\(com!=n\\)\\)"},
      {"blank inside a comma text", "? 1 3 5\n1, 0,1,\n", kChar},
      {"carriage return inside the first n characters", "? 1 3 2\n01\r\n", kChar},
      {"blanks in a digit row", "? 1 3 2\n0 1 1\n", kChar},
      {"digit row shorter than n", "? 1 3 2\n01\n", kChar},
      {"empty row line", "? 2 3 2\n011\n\n", kChar},
      {"digit at or above q", "? 1 3 2\n012\n", kChar},
      {"character past '9' with q > 10", "? 1 2 11\n:0\n", kChar},
      {"character past '9' in a comma text", "? 1 2 13\n1;,0,\n", kChar},
      {"sign in a comma text", "? 1 2 5\n-1,0,\n", kChar},
      {"comma entry of 65", "? 1 2 11\n65,0,\n", "\\(comma entry>=65\\)"},
      {"comma entry of 300", "? 1 2 11\n300,0,\n", "\\(comma entry>=65\\)"},
      {"end of file inside the rows", "? 2 3 2\n011\n", "\\(EOF in block\\)"},
      {"end of file right after the header", "? 2 3 2", "\\(EOF in block\\)"},
      {"header without numbers", "? 2 x 2\n01\n", "\\(header not readable\\)"},
      {"end of file inside the header", "? 2 3", "\\(header not readable\\)"},
      {"header number past the int range", "? 99999999999 3 2\n", "\\(header not readable\\)"},
      {"no rows", "? 0 3 2\n", "\\(\\(m<1\\)\\|\\|\\(n<1\\)\\)"},
      {"no columns", "? 2 0 2\n", "\\(\\(m<1\\)\\|\\|\\(n<1\\)\\)"},
      {"negative rows", "? -1 3 2\n", "\\(\\(m<1\\)\\|\\|\\(n<1\\)\\)"},
      {"q = 6 has no field", "? 2 3 6\n011\n101\n", "\\(q not supported\\)"},
      {"q = 67 is past the tables", "? 1 1 67\n1,\n", "\\(q not supported\\)"},
      {"q = 1", "? 1 1 1\n0\n", "\\(q not supported\\)"},
      {"q = 0", "? 1 1 0\n0\n", "\\(q not supported\\)"},
      {"too many entries", "? 100000 100000 2\n", "\\(\\(m\\*n\\)>\\(1<<30\\)\\)"},
  };
  for (const bad_case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string pattern = std::string("kodra file cons_str: line [0-9]+: assertion failed: ") +
                                c.condition;
    EXPECT_EXIT(read_qmat_blocks(c.text), ::testing::ExitedWithCode(1), pattern);
  }
}

qmat* observed = nullptr;

// Runs at the exit of a death-test child: the state the failed read left.
void print_state_at_exit() {
  std::fprintf(stderr, "state: field_q=%d m=%d n=%d entry=%d\n", field_q, observed->m, observed->n,
               observed->a[1][1]);
}

TEST_F(TextFormat, RefusedBlockLeavesFieldAndRecordAlone) {
  // A GF(4) block whose second row is missing: the report comes before the
  // record is shaped or the tables switch to GF(4).
  EXPECT_EXIT(
      {
        static qmat record;
        ASSERT_TRUE(set_field(5));
        qmat_init(record, 1, 1, 5);
        record.a[1][1] = 4;
        observed = &record;
        std::atexit(print_state_at_exit);
        const std::string text = " 2 2 4\n12\n";
        std::FILE* f = fmemopen(const_cast<char*>(text.data()), text.size(), "r");
        read_qmat(f, record);
      },
      ::testing::ExitedWithCode(1), "EOF in block(.|\n)*state: field_q=5 m=1 n=1 entry=4");
  // The report file of the child holds the one report line.
  const std::string report = read_file("ERRORq.txt");
  EXPECT_TRUE(report.starts_with("kodra file cons_str: line "));
  EXPECT_TRUE(report.ends_with(": assertion failed: (EOF in block)\n"));
}

TEST_F(TextFormat, OldReadersRepeatTheLastValueOnOtherCharacters) {
  {
    const std::string text = " 2 3 2 anything\n0x1\n1 0\n";
    std::FILE* f = fmemopen(const_cast<char*>(text.data()), text.size(), "r");
    qmat c;
    read_qmat_old(f, c);
    std::fclose(f);
    EXPECT_EQ(c.k, 2);
    EXPECT_EQ(qmat_entries(c), (std::vector<std::vector<int>>{{0, 0, 1}, {1, 1, 0}}));
  }
  {
    // Rows ended by CR LF: the pair is one row end.
    const std::string text = " 2 2 3\r\n12\r\n2a\r\n";
    std::FILE* f = fmemopen(const_cast<char*>(text.data()), text.size(), "r");
    imat c;
    read_imat_old(f, c);
    std::fclose(f);
    EXPECT_EQ(c.q, 3);
    EXPECT_EQ(c.k, 2);
    EXPECT_EQ(c.a[1][1], 1);
    EXPECT_EQ(c.a[1][2], 2);
    EXPECT_EQ(c.a[2][1], 2);
    EXPECT_EQ(c.a[2][2], 2);
  }
  EXPECT_EXIT(
      {
        const std::string text = " 2 2 2\n10\n1";
        std::FILE* f = fmemopen(const_cast<char*>(text.data()), text.size(), "r");
        qmat c;
        read_qmat_old(f, c);
      },
      ::testing::ExitedWithCode(1), "\\(EOF in block\\)");
  EXPECT_EXIT(
      {
        const std::string text = " 1 2 10\n10\n";
        std::FILE* f = fmemopen(const_cast<char*>(text.data()), text.size(), "r");
        imat c;
        read_imat_old(f, c);
      },
      ::testing::ExitedWithCode(1), "\\(q not supported\\)");
}

}  // namespace
}  // namespace kodra
