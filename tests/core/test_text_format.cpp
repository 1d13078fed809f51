// The matrix text reader: block forms, label rules, row forms, and every
// fault of a block ending the run with its own report (never a crash).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "core/field.h"
#include "core/text_format.h"
#include "support/death_output.h"
#include "support/qmat_blocks.h"
#include "support/run_binary.h"
#include "support/scratch_dir.h"

namespace kodra {
namespace {

// Every test runs in a fresh folder: the assertion report writes ERRORq.txt
// into the current one.
using TextFormat = scratch_dir_test;

// The expected m and n are not stored: they follow from the size of rows and of its first row, so
// rows must not be empty.
struct good_case {
  const char* what;
  std::string text;
  int q;
  std::string label;
  std::vector<std::vector<int>> rows;
};

// Each row chooses its own form: with exactly n commas it is a comma row, with none it is a digit
// row. One block may mix them, as the CRLF case does with 011 and 1,0,1, for n = 3.
TEST_F(TextFormat, ReadsEveryBlockForm) {
  // With the blank before it the label text has 71 characters. The reader keeps 55, which leaves
  // the blank and 54 of the x.
  const std::string long_label(70, 'x');
  // 303 characters for n = 3: the first three are the entries, and the rest must neither be stored
  // nor be taken for a further row.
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
      {"a carriage return right after 55 label characters is dropped",
       "? 1 2 2" + std::string(55, 'y') + "\r\n01\n", 2, std::string(55, 'y'), {{0, 1}}},
      {"a 56th label character is dropped with the rest", "? 1 2 2" + std::string(56, 'y') + "\n01\n",
       2, std::string(55, 'y'), {{0, 1}}},
      {"a long comma row tail without commas is ignored",
       "? 1 2 5\n4,3," + std::string(100000, '9') + "\n", 5, "  ", {{4, 3}}},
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
    // Reading a block also switches the global field tables to its q, so the current field is part
    // of the result.
    EXPECT_EQ(field_q, c.q);
    EXPECT_EQ(b.label, c.label);
    EXPECT_EQ(qmat_entries(b), c.rows);
  }
}

// read_qmat expects the stream just behind the '?' and leaves it behind the last row. Finding the
// next '?' is the caller's task, which is why the text between the blocks must not contain one.
TEST_F(TextFormat, SkipsTextBetweenBlocksAndReusesTheRecord) {
  const std::string text =
      "\n? 3 4 2 1 \n1000\n0100\n0011\n |AUT|=  8   TRANS 0 \n"
      "\n 2 from input file  equivalent to ->> 1 from output file TR -0\n"
      "? 1 2 3 2 \n21\nEND; ALL NONEQU 1\n";
  // fmemopen takes a non-const buffer, but mode "r" does not write to it. The text has to outlive
  // the stream.
  std::FILE* f = fmemopen(const_cast<char*>(text.data()), text.size(), "r");
  qmat record;  // one record for both blocks, as the runs use input_code
  std::vector<std::vector<std::vector<int>>> seen;
  for (int ch = std::getc(f); ch != EOF; ch = std::getc(f)) {
    if (ch != '?') continue;
    read_qmat(f, record);
    // The entries are copied out at once because the next read overwrites the record.
    seen.push_back(qmat_entries(record));
  }
  std::fclose(f);
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0], (std::vector<std::vector<int>>{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 1}}));
  EXPECT_EQ(seen[1], (std::vector<std::vector<int>>{{2, 1}}));
  // The 1 by 2 block fits into the storage shaped for the 3 by 4 block. q must still follow the
  // block just read and not the last allocation.
  EXPECT_EQ(record.q, 3);
  EXPECT_EQ(field_q, 3);
}

struct bad_case {
  const char* what;
  std::string text;
  const char* condition;  // regex of the report line's condition
};

TEST_F(TextFormat, EveryBlockFaultEndsTheRunWithItsReport) {
  // The accepted characters run from '0' (48) to 48 + q - 1, so for q = 2 the '2' (50) is refused.
  // For q = 11 the bound is 58, which is ':', yet the case below expects a fault there: digits end
  // at '9' however large q is.
  const char* kChar = "\\(!\\(\\(48<=ch\\[i\\]\\)&&\\(48\\+q-1>=ch\\[i\\]\\)\\)\\)";
  // The comma count picks the row form before the characters are looked at: 1, 0,1, has the right
  // three commas for n = 3 and fails only on its blank. The bound of 65 on comma entries is
  // separate from q, so 12 passes over GF(3) while 65 fails over GF(11). 100000 by 100000 is 10^10
  // entries, more than 2^30 and more than an int can hold.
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
      // The whole line counts, however long: its tail is read, not kept.
      {"a comma in a long row tail", "? 1 2 2\n1,0," + std::string(100000, 'x') + ",\n",
       "\\(\\(com>0\\)&&\\(com!=n\\)\\)"},
      {"commas after a digit row", "? 1 2 2\n01" + std::string(100000, ' ') + ",,,\n",
       "\\(\\(com>0\\)&&\\(com!=n\\)\\)"},
  };
  for (const bad_case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string pattern = std::string("kodra file cons_str: line [0-9]+: assertion failed: ") +
                                c.condition;
    // Each fault ends a child process, so the loop goes on with the next case in the parent.
    EXPECT_EXIT(read_qmat_blocks(c.text), ::testing::ExitedWithCode(1), pattern);
  }
}

TEST_F(TextFormat, BlockReaderCountsBlocksAndLines) {
  // Line 1: text; the header of block 1 is split over lines 2 and 3; block 2
  // has CRLF line ends and starts on line 6; block 3 has a '?' in its label.
  const std::string text =
      "free text\n?\n1 2 2 one\n01\n? 1 1 2\r\n1\r\n\n? 1 1 3 what?\n2\nEND\n";
  std::FILE* f = fmemopen(const_cast<char*>(text.data()), text.size(), "r");
  block_reader in{f};
  qmat record;
  std::vector<std::pair<int, long long>> seen;  // ordinal, line after the block
  while (read_next_qmat(in, record)) seen.push_back({in.blocks, static_cast<long long>(in.line)});
  std::fclose(f);
  EXPECT_EQ(seen, (std::vector<std::pair<int, long long>>{{1, 5}, {2, 7}, {3, 10}}));
  EXPECT_EQ(in.blocks, 3);
  // The fourth call finds no further '?'. It reads END and its line end on the way, which moves
  // line from 10 to 11, but the block count stays.
  EXPECT_EQ(in.line, 11);  // after the last line end
  // A '?' inside a label is part of the label and does not open another block.
  EXPECT_EQ(record.label, " what?");
  EXPECT_EQ(qmat_entries(record), (std::vector<std::vector<int>>{{2}}));
}

TEST_F(TextFormat, BlockReaderPassesOverFieldsWithoutTables) {
  // Blocks 2 and 4 have no field tables (6; 0, whose rows would not even
  // read as digits below q); with other_q_ok each is reported by the flags
  // and leaves the record and the field of block 1 (and 3) alone.
  const std::string text = "? 1 2 3\n21\n? 2 2 6\n54\n11\n? 1 1 5\n4\n? 1 3 0\n999\n";
  std::FILE* f = fmemopen(const_cast<char*>(text.data()), text.size(), "r");
  block_reader in{f};
  // Without this flag a block over a field without tables ends the run, as the field case of the
  // next test shows.
  in.other_q_ok = true;
  qmat record;
  struct seen_block {
    int ordinal, other_q_size, field;
    std::vector<std::vector<int>> entries;
    // Lets the whole vector be compared in one EXPECT_EQ.
    bool operator==(const seen_block&) const = default;
  };
  std::vector<seen_block> seen;
  while (read_next_qmat(in, record))
    seen.push_back({in.blocks, in.other_q ? in.other_q_size : -1, field_q, qmat_entries(record)});
  std::fclose(f);
  // A passed-over block still counts in the ordinal, and its rows are consumed, so block 3 is
  // found in the right place. Block 2 reports size 6 while the field is still 3 and the entries
  // are still those of block 1; block 4 does the same with size 0 over GF(5). A size of -1 stands
  // for a block that was read normally.
  EXPECT_EQ(seen, (std::vector<seen_block>{{1, -1, 3, {{2, 1}}},
                                           {2, 6, 3, {{2, 1}}},
                                           {3, -1, 5, {{4}}},
                                           {4, 0, 5, {{4}}}}));
}

struct placed_fault {
  const char* what;
  std::string text;
  const char* console;  // the console line before "ERROR" (a regex)
};

TEST_F(TextFormat, FaultOfABlockNamesItsOrdinalAndFirstLine) {
  const std::string good = "? 1 1 2\n1\n";
  const std::vector<placed_fault> cases = {
      {"header", good + "\n? 1 x 2\n", " Matrix block 2 at line 4: the header does not start with "
                                        "three numbers m n q\n"},
      {"sizes", good + good + "? 0 3 2\n", " Matrix block 3 at line 5: 0 rows and 3 columns\n"},
      {"field", "?\n\n1 1 6\n0\n", " Matrix block 1 at line 1: no field with 6 elements\n"},
      {"end of file", good + "? 2 2 2\n01\n", " Matrix block 2 at line 3: the file ends before "
                                               "row 2 of 2\n"},
      {"comma count", good + "? 2 2 2 x\n01\n0,\n", " Matrix block 2 at line 3: row 2 has 1 "
                                                     "commas; a row has none or 2\n"},
      {"short digit row", good + "? 1 3 2\n01\n", " Matrix block 2 at line 3: row 1 has 2 "
                                                   "characters, fewer than 3\n"},
      {"character", good + "? 1 3 3\n013\n", " Matrix block 2 at line 3: row 1 holds a character "
                                              "that is not a digit below 3\n"},
      {"comma entry", good + "? 1 2 11\n70,0,\n", " Matrix block 2 at line 3: row 1 has an entry "
                                                   "of 65 or more\n"},
  };
  for (const placed_fault& c : cases) {
    SCOPED_TRACE(c.what);
    // A death test matches only what the child writes to stderr, so the console line has to arrive
    // there too. The leading ^ demands that it comes first, before ERROR and the assertion report.
    EXPECT_EXIT(TO_STDERR({
                  std::FILE* f = fmemopen(const_cast<char*>(c.text.data()), c.text.size(), "r");
                  block_reader in{f};
                  qmat record;
                  while (read_next_qmat(in, record)) {
                  }
                }),
                ::testing::ExitedWithCode(1),
                std::string("^") + c.console + "ERROR\nkodra file cons_str: line [0-9]+: ");
  }
}

// An atexit handler takes no arguments, so the child passes its record through this pointer. It is
// set before the read that fails and stays null in the parent.
qmat* observed = nullptr;

// Runs at the exit of a death-test child: the state the failed read left.
void print_state_at_exit() {
  // The record is a function-local static constructed before the handler is registered. Exit work
  // runs in reverse order, so the record still exists when it is printed here.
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
  // The child ran in the same folder, so its report file is still there for the parent. The source
  // line number between the two checked parts is left open, as it may change.
  EXPECT_TRUE(report.starts_with("kodra file cons_str: line "));
  EXPECT_TRUE(report.ends_with(": assertion failed: (EOF in block)\n"));
}

// These readers do not refuse a character that is no digit: it takes a column and repeats the
// value before it. A missing row end or an unsupported q still ends the run.
TEST_F(TextFormat, OldReadersRepeatTheLastValueOnOtherCharacters) {
  {
    // The text starts behind the '?', where the readers begin.
    const std::string text = " 2 3 2 anything\n0x1\n1 0\n";
    std::FILE* f = fmemopen(const_cast<char*>(text.data()), text.size(), "r");
    qmat c;
    read_qmat_old(f, c);
    std::fclose(f);
    EXPECT_EQ(c.k, 2);
    // In 0x1 the x repeats the 0, which gives 0 0 1. In the second row the blank repeats the 1,
    // which gives 1 1 0.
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
    // The a of 2a repeats the 2. If the LF of a CR LF pair were read as data, the second row would
    // be shifted and this entry would differ.
    EXPECT_EQ(c.a[2][2], 2);
  }
  // The file stops after one of the two characters of row 2, so the end of file is noticed within
  // a row and not only between rows.
  EXPECT_EXIT(
      {
        const std::string text = " 2 2 2\n10\n1";
        std::FILE* f = fmemopen(const_cast<char*>(text.data()), text.size(), "r");
        qmat c;
        read_qmat_old(f, c);
      },
      ::testing::ExitedWithCode(1), "\\(EOF in block\\)");
  // 10 is not a prime power, so there is no field of that size, although both characters of the
  // row would be digits below q.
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
