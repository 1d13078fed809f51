// Store of canonical forms: record layout, chains, equality, placement by the
// hash, and the failures of the store files.
//
// The canonical search is not involved: each test writes `mat`, `canon_rows`,
// `canon_cols` and `canon_cert` by hand. Every expected byte, size, link,
// file and slot below is worked out by hand from the record layout and the
// hash rule.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "canon/canon.h"
#include "core/shared_state.h"
#include "equivalence/canon_int.h"
#include "equivalence/store.h"
#include "support/death_output.h"
#include "support/hang_guard.h"
#include "support/run_binary.h"
#include "support/scratch_dir.h"

namespace kodra {
namespace {

namespace fs = std::filesystem;

// Rows of 0/1 digits; permutations are the canonical orders (1-based lists).
void set_form(const std::vector<std::string>& rows, std::vector<int> row_order = {},
              std::vector<int> col_order = {}) {
  const int m = static_cast<int>(rows.size());
  const int n = m ? static_cast<int>(rows[0].size()) : 0;
  qmat_init(mat, m, n, 2);
  for (int i = 1; i <= m; ++i)
    for (int j = 1; j <= n; ++j) mat.a[i][j] = static_cast<uint8_t>(rows[i - 1][j - 1] - '0');
  auto fill = [](opart& p, int count, const std::vector<int>& order) {
    p.elements.assign(static_cast<std::size_t>(count) + 1, 0);
    for (int i = 1; i <= count; ++i)
      p.elements[i] = order.empty() ? i : order[static_cast<std::size_t>(i - 1)];
    p.nelem = p.ncells = count;
  };
  fill(canon_rows, m, row_order);
  fill(canon_cols, n, col_order);
}

void flush_store() {
  for (std::FILE* f : form_files.handle)
    if (f) std::fflush(f);
}

std::vector<uint8_t> file_bytes(const std::string& name) {
  flush_store();
  const std::string bytes = read_file(name);
  return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

uint64_t store_file_size(int i) {
  flush_store();
  return fs::file_size("RES_DIR0/comp_file" + std::to_string(i));
}

uint64_t le64(const std::vector<uint8_t>& f, std::size_t at) {
  uint64_t v = 0;
  for (int b = 0; b < 8; ++b) v |= static_cast<uint64_t>(f.at(at + b)) << (8 * b);
  return v;
}

int32_t le32(const std::vector<uint8_t>& f, std::size_t at) {
  uint32_t v = 0;
  for (int b = 0; b < 4; ++b) v |= static_cast<uint32_t>(f.at(at + b)) << (8 * b);
  return static_cast<int32_t>(v);
}

struct parsed_record {
  uint64_t link = 0;
  int32_t k = 0, n = 0, number = 0, tr = 0;
  std::vector<int32_t> values, labels;
  std::vector<uint8_t> row_bytes;
  std::size_t size = 0;
};

parsed_record parse(const std::vector<uint8_t>& f, std::size_t at, bool with_labels = true) {
  parsed_record r;
  r.link = le64(f, at);
  r.k = le32(f, at + 8);
  r.n = le32(f, at + 12);
  r.number = le32(f, at + 16);
  r.tr = le32(f, at + 20);
  std::size_t p = at + 24;
  for (int j = 0; j < r.k + r.n; ++j, p += 4) r.values.push_back(le32(f, p));
  if (with_labels)
    for (int j = 0; j < r.k + r.n; ++j, p += 4) r.labels.push_back(le32(f, p));
  const int bytes = (r.n - 1) / 8 + 1;
  for (int j = 0; j < r.k * bytes; ++j, ++p) r.row_bytes.push_back(f.at(p));
  r.size = p - at;
  return r;
}

class StoreTest : public scratch_dir_test {
 protected:
  // The store with `files` files of `slots` slots, emptied, in mode 2 (labels
  // kept, as every equivalence run does) with zero values.
  static void open_store(int files, uint32_t slots) {
    fs::create_directory("RES_DIR0");
    form_store_init(11, 30000);
    hash_file_count = files;
    hash_table_size = slots;
    slot_table_reshape();
    form_store_reopen();
    keep_labels = 1;
    invt_on = 0;
    point_labels = 0;
    geometry_check = 0;
    tr_flag = 0;
    canon_cert = 0;
  }
  // One store call with the value row off (the equivalence runs clear invt_on
  // before the store; with keep_labels the store sets it again).
  static int store(int mode = 1) {
    invt_on = 0;
    return store_canonical_form(mode);
  }
};

TEST_F(StoreTest, SetUpNamesTheFolderAndResultsPath) {
  open_store(11, 30000);
  EXPECT_EQ(work_dir, "RES_DIR0/");
  EXPECT_EQ(output_path, "RES_DIR0/RESULTS");
  for (int i = 0; i < 11; ++i) EXPECT_TRUE(fs::is_regular_file("RES_DIR0/comp_file" + std::to_string(i)));
}

// One file, one slot: every form meets every earlier one in one chain. The
// three 1 x 3 forms differ only in their single (last) canonical row.
TEST_F(StoreTest, ChainOfThreeOneRowFormsAndALookup) {
  open_store(1, 1);
  const char* forms[] = {"100", "110", "111"};
  for (const char* row : forms) {
    set_form({row});
    EXPECT_EQ(store(), 1) << row;
  }
  EXPECT_EQ(NUMEQU, 3);
  EXPECT_EQ(slot_table[0][0], 0u);  // the chain starts at position 0
  const std::vector<uint8_t> f = file_bytes("RES_DIR0/comp_file0");
  ASSERT_EQ(f.size(), 171u);  // 3 x (24 + 8 x 4 + 1)
  const uint64_t links[] = {57, 114, 1};
  const uint8_t bytes[] = {0x01, 0x03, 0x07};
  for (int r = 0; r < 3; ++r) {
    const parsed_record rec = parse(f, 57u * r);
    EXPECT_EQ(rec.size, 57u);
    EXPECT_EQ(rec.link, links[r]);
    EXPECT_EQ(rec.k, 1);
    EXPECT_EQ(rec.n, 3);
    EXPECT_EQ(rec.number, r + 1);
    EXPECT_EQ(rec.tr, 0);
    EXPECT_EQ(rec.values, (std::vector<int32_t>{0, 0, 0, 0}));
    EXPECT_EQ(rec.labels, (std::vector<int32_t>{1, 2, 3, 1}));
    EXPECT_EQ(rec.row_bytes, std::vector<uint8_t>{bytes[r]});
  }

  // "011" read in column order 2, 3, 1 is the canonical row 110: the second form.
  set_form({"011"}, {}, {2, 3, 1});
  stored_number = 0;
  EXPECT_EQ(store(), 0);
  EXPECT_EQ(stored_number, 2);
  ASSERT_GE(stored_labels.n, 4);
  for (int j = 1; j <= 4; ++j) EXPECT_EQ(stored_labels.a[0][j], (std::vector<int>{1, 2, 3, 1})[j - 1]);
  EXPECT_EQ(NUMEQU, 3);
  EXPECT_EQ(store_file_size(0), 171u);  // nothing written
}

// Chains of two slots interleaved in one file. With one file of two slots
// (certificate 0): "1" has g = 9 -> slot 1, "0" has g = 8 -> slot 0, the
// 2 x 1 all-ones form has g = 21 -> slot 1. The records lie at 0, 41 and 82;
// the first record's link skips the record of the other slot.
TEST_F(StoreTest, ChainsOfDifferentSlotsShareAFile) {
  open_store(1, 2);
  const std::vector<std::vector<std::string>> forms = {{"1"}, {"0"}, {"1", "1"}};
  const uint32_t slots[] = {1, 0, 1};
  for (std::size_t i = 0; i < forms.size(); ++i) {
    set_form(forms[i]);
    EXPECT_EQ(store(), 1) << i;
    EXPECT_EQ(current_slot, slots[i]) << i;
  }
  EXPECT_EQ(slot_table[0][1], 0u);
  EXPECT_EQ(slot_table[0][0], 41u);
  const std::vector<uint8_t> f = file_bytes("RES_DIR0/comp_file0");
  ASSERT_EQ(f.size(), 132u);  // 41 + 41 + 50
  EXPECT_EQ(parse(f, 0).link, 82u);
  EXPECT_EQ(parse(f, 41).link, 1u);
  EXPECT_EQ(parse(f, 82).link, 1u);
  EXPECT_EQ(parse(f, 82).number, 3);
  for (std::size_t i = 0; i < forms.size(); ++i) {
    set_form(forms[i]);
    EXPECT_EQ(store(), 0) << i;
    EXPECT_EQ(stored_number, static_cast<int>(i) + 1);
  }
  EXPECT_EQ(NUMEQU, 3);
}

// k = 2, n = 3 in mode 2: 8 + 4 x 4 + 2 x 5 x 4 + 2 x 1 = 66 bytes, with the
// labels and packed rows of a non-trivial labelling.
TEST_F(StoreTest, RecordLayoutTwoByThree) {
  open_store(1, 1);
  tr_flag = 1;
  set_form({"101", "011"}, {2, 1}, {3, 1, 2});
  EXPECT_EQ(store(), 1);
  EXPECT_EQ(form_record_size(2, 3, 2), 66);
  const std::vector<uint8_t> f = file_bytes("RES_DIR0/comp_file0");
  ASSERT_EQ(f.size(), 66u);
  const parsed_record rec = parse(f, 0);
  EXPECT_EQ(rec.link, 1u);
  EXPECT_EQ(rec.k, 2);
  EXPECT_EQ(rec.n, 3);
  EXPECT_EQ(rec.number, 1);
  EXPECT_EQ(rec.tr, 1);
  EXPECT_EQ(rec.values, (std::vector<int32_t>{0, 0, 0, 0, 0}));
  EXPECT_EQ(rec.labels, (std::vector<int32_t>{3, 1, 2, 2, 1}));
  // Canonical row 1 = row 2 (0 1 1) in column order 3 1 2 = 1 0 1 -> 0x05;
  // canonical row 2 = row 1 (1 0 1) in that order = 1 1 0 -> 0x03.
  EXPECT_EQ(rec.row_bytes, (std::vector<uint8_t>{0x05, 0x03}));
  tr_flag = 0;
}

// With point labels the column labels are the point numbers of the columns
// at the canonical positions; the row labels stay row numbers.
TEST_F(StoreTest, PointLabelsNameColumnsByTheirPoints) {
  open_store(1, 1);
  invt_allocate();
  invt.pointnum[1] = 11;
  invt.pointnum[2] = 12;
  invt.pointnum[3] = 13;
  point_labels = 1;
  set_form({"101", "011"}, {2, 1}, {3, 1, 2});
  EXPECT_EQ(store(), 1);
  const parsed_record rec = parse(file_bytes("RES_DIR0/comp_file0"), 0);
  EXPECT_EQ(rec.labels, (std::vector<int32_t>{13, 11, 12, 2, 1}));
  // The same form found again hands back the stored point labels.
  set_form({"101", "011"}, {2, 1}, {3, 1, 2});
  EXPECT_EQ(store(), 0);
  ASSERT_GE(stored_labels.n, 5);
  for (int j = 1; j <= 5; ++j)
    EXPECT_EQ(stored_labels.a[0][j], (std::vector<int>{13, 11, 12, 2, 1})[j - 1]);
  point_labels = 0;
  invt.pointnum[1] = invt.pointnum[2] = invt.pointnum[3] = 0;
}

// Without keep_labels and with the value row on, records carry values only:
// 24 + 4 x 5 + 2 = 46 bytes for k = 2, n = 3.
TEST_F(StoreTest, ValuesOnlyRecord) {
  open_store(1, 1);
  keep_labels = 0;
  invt_allocate();
  invt.invcolval[1] = 4;
  invt.invcolval[2] = 5;
  invt.invcolval[3] = 6;
  set_form({"101", "011"}, {}, {3, 1, 2});
  invt_on = 1;
  EXPECT_EQ(store_canonical_form(1), 1);
  const std::vector<uint8_t> f = file_bytes("RES_DIR0/comp_file0");
  ASSERT_EQ(f.size(), 46u);
  const parsed_record rec = parse(f, 0, false);
  EXPECT_EQ(rec.values, (std::vector<int32_t>{6, 4, 5, 0, 0}));
  EXPECT_EQ(rec.row_bytes, (std::vector<uint8_t>{0x03, 0x05}));
  invt_on = 1;
  EXPECT_EQ(store_canonical_form(1), 0);
  EXPECT_EQ(stored_number, 1);
  invt.invcolval[1] = invt.invcolval[2] = invt.invcolval[3] = 0;
  keep_labels = 1;
  invt_on = 0;
}

// Forms whose packed rows agree but that differ in one other field: each pair
// is two records in one chain, and each form then finds its own record.
TEST_F(StoreTest, FormsDifferingInOneFieldAreDifferent) {
  struct variant {
    const char* what;
    std::vector<std::string> base, other;
    int other_tr;
    int other_value;  // invcolval of column 1 for the other form
  };
  const std::vector<variant> cases = {
      {"tr_flag", {"110", "011"}, {"110", "011"}, 1, 0},
      {"row count", {"110", "011"}, {"110", "011", "000"}, 0, 0},
      {"column count", {"110", "011"}, {"1100", "0110"}, 0, 0},
      {"values", {"110", "011"}, {"110", "011"}, 0, 7},
      {"last row", {"110", "011"}, {"110", "001"}, 0, 0},
  };
  invt_allocate();
  for (const variant& c : cases) {
    SCOPED_TRACE(c.what);
    open_store(1, 1);
    auto put = [](const std::vector<std::string>& rows, int tr, int value) {
      set_form(rows);
      tr_flag = tr;
      invt.invcolval[1] = value;
      invt_on = 1;
      return store_canonical_form(1);
    };
    EXPECT_EQ(put(c.base, 0, 0), 1);
    EXPECT_EQ(put(c.other, c.other_tr, c.other_value), 1);
    EXPECT_EQ(put(c.base, 0, 0), 0);
    EXPECT_EQ(stored_number, 1);
    EXPECT_EQ(put(c.other, c.other_tr, c.other_value), 0);
    EXPECT_EQ(stored_number, 2);
    EXPECT_EQ(NUMEQU, 2);
  }
  invt.invcolval[1] = 0;
  tr_flag = 0;
  invt_on = 0;
}

// Codes over different fields are never equivalent: the same form stored for
// another field is new; for its own field it is found. A reset forgets the
// fields with the records.
TEST_F(StoreTest, FormsOfDifferentFieldsAreDifferent) {
  open_store(1, 1);
  set_form({"110", "011"});
  form_field = 3;
  EXPECT_EQ(store(), 1);
  form_field = 5;
  EXPECT_EQ(store(), 1);
  form_field = 3;
  EXPECT_EQ(store(), 0);
  EXPECT_EQ(stored_number, 1);
  form_field = 5;
  EXPECT_EQ(store(), 0);
  EXPECT_EQ(stored_number, 2);
  form_store_reopen();
  form_field = 0;
  EXPECT_EQ(store(), 1);
  EXPECT_EQ(store(), 0);
}

TEST_F(StoreTest, ResetRestartsNumbering) {
  open_store(11, 30000);
  set_form({"1"});
  EXPECT_EQ(store(), 1);
  set_form({"1", "1"});
  EXPECT_EQ(store(), 1);
  EXPECT_EQ(NUMEQU, 2);
  form_store_reopen();
  EXPECT_EQ(NUMEQU, 0);
  for (int i = 0; i < 11; ++i) EXPECT_EQ(store_file_size(i), 0u);
  EXPECT_EQ(store(), 1);  // the 2 x 1 form is new again
  EXPECT_EQ(NUMEQU, 1);
  const std::vector<uint8_t> f = file_bytes("RES_DIR0/comp_file10");
  ASSERT_EQ(f.size(), 50u);  // 24 + 8 x 3 + 2 x 1
  EXPECT_EQ(parse(f, 0).number, 1);
  EXPECT_EQ(parse(f, 0).link, 1u);
}

// Placement by the hash under 11 files of 30000 slots.
//  1 x 1 "1", certificate c: g = c 2^32 + 9 -> file 9, slot ((c ^ 9) + 117) mod 30000.
//  1 x 1 "0": g = c 2^32 + 8 -> file 8, slot ((c ^ 8) + 104) mod 30000.
//  2 x 1 all ones: g = 9 after row 1, then 9 + 10 + 3 - 1 = 21 whatever c is
//    (the c 2^32 parts cancel) -> file 10, slot 21 + 130 = 151.
//  1 x 70 with ones at 1, 64, 65, 70 (word 1 = 2^63 + 1, word 2 = 33):
//    c = 0: g = 2^63 + 9, then 33 < g gives g = 2^63 + 9 + 5 + 6 - 33 =
//    0x7FFFFFFFFFFFFFF3; low 4294967283 = 2^32 - 13 = 2 mod 11 (2^32 = 4 mod 11);
//    slot (0x7FFFFFFF ^ 0xFFFFFFF3) + 26 = 2147483686 = 23686 mod 30000.
//    c = 1: g = 0x8000000100000009, then w = 33 ^ 1 = 32 < g gives
//    g = 0x80000000FFFFFFF4; low 2^32 - 12 = 3 mod 11; slot 0x7FFFFFF4 + 39 =
//    2147483675 = 23675 mod 30000.
TEST_F(StoreTest, HashPlacement) {
  std::string seventy(70, '0');
  seventy[0] = seventy[63] = seventy[64] = seventy[69] = '1';
  struct placement {
    std::vector<std::string> rows;
    uint32_t cert;
    int file;
    uint32_t slot;
    uint64_t size;
  };
  const std::vector<placement> cases = {
      {{"1"}, 0, 9, 9 + 117, 41},
      {{"1"}, 123456, 9, ((123456u ^ 9u) + 117u) % 30000u, 41},
      {{"1"}, 1111110, 9, ((1111110u ^ 9u) + 117u) % 30000u, 41},
      {{"0"}, 4242, 8, ((4242u ^ 8u) + 104u) % 30000u, 41},
      {{"1", "1"}, 0, 10, 151, 50},
      {{"1", "1"}, 999999, 10, 151, 50},
      {{seventy}, 0, 2, 23686, 24 + 8 * 71 + 9},
      {{seventy}, 1, 3, 23675, 24 + 8 * 71 + 9},
  };
  for (const placement& c : cases) {
    SCOPED_TRACE(testing::Message() << c.rows.size() << " rows, cert " << c.cert);
    open_store(11, 30000);
    set_form(c.rows);
    canon_cert = c.cert;
    EXPECT_EQ(store(), 1);
    EXPECT_EQ(current_file, c.file);
    EXPECT_EQ(current_slot, c.slot);
    EXPECT_EQ(slot_table[static_cast<std::size_t>(c.file)][c.slot], 0u);
    for (int i = 0; i < 11; ++i) EXPECT_EQ(store_file_size(i), i == c.file ? c.size : 0u) << i;
  }
  // The row bytes of the 1 x 70 form: coordinate 64 is bit 7 of byte 7,
  // 65 and 70 are bits 0 and 5 of byte 8.
  const parsed_record rec = parse(file_bytes("RES_DIR0/comp_file3"), 0);
  EXPECT_EQ(rec.row_bytes, (std::vector<uint8_t>{0x01, 0, 0, 0, 0, 0, 0, 0x80, 0x21}));
  canon_cert = 0;
}

// Mode 3 puts every record in file 0; the slot still comes from the hash,
// with the file index the hash gave.
TEST_F(StoreTest, ModeThreeUsesFileZero) {
  open_store(11, 30000);
  canon_cert = 5;
  set_form({"1"});
  EXPECT_EQ(store(3), 1);
  EXPECT_EQ(current_file, 0);
  EXPECT_EQ(current_slot, ((5u ^ 9u) + 117u) % 30000u);
  set_form({"1", "1"});
  EXPECT_EQ(store(3), 1);
  EXPECT_EQ(current_slot, 151u);
  EXPECT_EQ(slot_table[0][151], 41u);
  for (int i = 0; i < 11; ++i) EXPECT_EQ(store_file_size(i), i == 0 ? 91u : 0u) << i;
  EXPECT_EQ(store(3), 0);
  EXPECT_EQ(stored_number, 2);
  canon_cert = 0;
}

// A chain whose records lie past 2^31 bytes (a sparse file): positions and
// links keep their full 64-bit values.
TEST_F(StoreTest, PositionsPastTwoGigabytes) {
  open_store(1, 1);
  const int64_t start = (int64_t{1} << 31) - 20;
  file_end[0] = start;
  set_form({"100"});
  EXPECT_EQ(store(), 1);
  set_form({"110"});
  EXPECT_EQ(store(), 1);
  EXPECT_EQ(slot_table[0][0], static_cast<uint64_t>(start));
  EXPECT_EQ(file_end[0], start + 114);
  EXPECT_EQ(store_file_size(0), static_cast<uint64_t>(start + 114));
  {
    std::ifstream in("RES_DIR0/comp_file0", std::ios::binary);
    in.seekg(start);
    std::vector<uint8_t> tail(114);
    in.read(reinterpret_cast<char*>(tail.data()), 114);
    ASSERT_TRUE(in);
    EXPECT_EQ(le64(tail, 0), static_cast<uint64_t>(start + 57));
    EXPECT_EQ(le64(tail, 57), 1u);
    EXPECT_EQ(le32(tail, 57 + 16), 2);
  }
  set_form({"110"});
  EXPECT_EQ(store(), 0);
  EXPECT_EQ(stored_number, 2);
  form_store_reopen();  // frees the sparse file
}

// ---- Failures: a clear message or the assertion report, never a crash ----

TEST_F(StoreTest, StoreFileThatIsTheInputIsFoundBeforeTheReset) {
  open_store(3, 1000);
  { std::ofstream("RES_DIR0/data") << "? 1 1 2\n1\n"; }
  fs::remove("RES_DIR0/comp_file2");
  fs::create_symlink("data", "RES_DIR0/comp_file2");
  testing::internal::CaptureStdout();
  EXPECT_TRUE(store_clashes_with_input("RES_DIR0/data"));
  EXPECT_TRUE(store_clashes_with_input("RES_DIR0/./comp_file0"));
  EXPECT_FALSE(store_clashes_with_input("RES_DIR0/other"));
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(out,
            " The file RES_DIR0/comp_file2 is the input file RES_DIR0/data; nothing is written\n"
            " The file RES_DIR0/comp_file0 is the input file RES_DIR0/./comp_file0; nothing is "
            "written\n");
  // Files past hash_file_count are not reset, so they cannot clash.
  EXPECT_FALSE(store_clashes_with_input("RES_DIR0/comp_file5"));
  fs::remove("RES_DIR0/comp_file2");
  form_store_reopen();
  EXPECT_EQ(read_file("RES_DIR0/data"), "? 1 1 2\n1\n");
}

TEST_F(StoreTest, FailedWriteEndsTheRunWithAMessageNamingTheFile) {
  open_store(1, 1);
  // A record of about 500 bytes on a full disk: no file may pass 300 bytes
  // (the death test's own capture of the message is a file too).
  set_form(std::vector<std::string>(20, std::string(60, '1')));
  EXPECT_EXIT(TO_STDERR({
                limit_file_size(300);
                store();
              }),
              ::testing::ExitedWithCode(1),
              "^ Writing the file RES_DIR0/comp_file0 failed: File too large\n$");
  // A FIFO in place of a store file is never opened (the open would block),
  // and a link to a device or to another file never written through.
  const hang_guard guard(60);
  const struct {
    std::function<void()> make;
    const char* why;
  } cases[] = {
      {[] { ASSERT_EQ(mkfifo("RES_DIR0/comp_file0", 0600), 0); }, "not a regular file"},
      {[] { fs::create_symlink("/dev/full", "RES_DIR0/comp_file0"); }, "a link to another file"},
      {[] {
         std::ofstream("RES_DIR0/other") << "kept";
         fs::create_hard_link("RES_DIR0/other", "RES_DIR0/comp_file0");
       },
       "a link to another file"},
  };
  for (const auto& c : cases) {
    fs::remove("RES_DIR0/comp_file0");
    c.make();
    EXPECT_EXIT(TO_STDERR(form_store_reopen()), ::testing::ExitedWithCode(1),
                std::string("cannot open store file RES_DIR0/comp_file0: ") + c.why);
  }
  std::ifstream other("RES_DIR0/other");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(other), {}), "kept");
  fs::remove("RES_DIR0/comp_file0");
  fs::remove("RES_DIR0/other");
  form_store_reopen();
}

TEST_F(StoreTest, UnusableFolderEndsTheRunWithAMessage) {
  // A regular file where the working folder should be. The set-up runs once
  // per process, so the child must be a fresh process.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  { std::ofstream("RES_DIR0") << "x"; }
  // The child runs the whole test itself, in a folder of its own, and leaves
  // by exit(): it removes its folder on the way out.
  static fs::path child_dir;
  auto init_in_child = [] {
    child_dir = fs::current_path();
    std::atexit([] {
      std::error_code ec;
      fs::current_path("/", ec);
      fs::remove_all(child_dir, ec);
    });
    form_store_init(11, 30000);
  };
  EXPECT_EXIT(TO_STDERR(init_in_child()), ::testing::ExitedWithCode(1),
              "cannot create the working folder RES_DIR0/");
  GTEST_FLAG_SET(death_test_style, "fast");
}

TEST_F(StoreTest, StoreFileThatCannotBeOpenedEndsTheRunWithAMessage) {
  open_store(11, 30000);
  // A folder where comp_file3 should be: no mode can open it as a file.
  fs::remove("RES_DIR0/comp_file3");
  fs::create_directory("RES_DIR0/comp_file3");
  EXPECT_EXIT(TO_STDERR(form_store_reopen()), ::testing::ExitedWithCode(1),
              "cannot open store file RES_DIR0/comp_file3");
  fs::remove("RES_DIR0/comp_file3");
}

TEST_F(StoreTest, CutRecordIsAnInternalError) {
  open_store(1, 1);
  set_form({"100"});
  EXPECT_EQ(store(), 1);
  flush_store();
  fs::resize_file("RES_DIR0/comp_file0", 12);  // link and part of the header
  set_form({"110"});
  EXPECT_EXIT(store(), ::testing::ExitedWithCode(1),
              "assertion failed: \\(fread\\(data,1,count,f\\)==count\\)");
}

TEST_F(StoreTest, SizesOutOfRangeAreCaughtBeforeDividing) {
  open_store(11, 30000);
  hash_table_size = 0;
  EXPECT_EXIT(form_store_clear(), ::testing::ExitedWithCode(1),
              "assertion failed: \\(hash_table_size>=1\\)");
  set_form({"1"});
  EXPECT_EXIT(store(), ::testing::ExitedWithCode(1), "assertion failed: \\(hash_table_size>=1\\)");
  hash_table_size = 30000;
  for (int count : {0, 12}) {
    hash_file_count = count;
    EXPECT_EXIT(slot_table_reshape(), ::testing::ExitedWithCode(1),
                "assertion failed: \\(\\(hash_file_count>=1\\)&&\\(hash_file_count<=11\\)\\)");
  }
  hash_file_count = 11;
}

// The reset of the program's own files also clears NONEQU.
TEST_F(StoreTest, RestartClearsBothCounters) {
  open_store(11, 30000);
  set_form({"1"});
  EXPECT_EQ(store(), 1);
  NONEQU = 4;
  form_store_restart();
  EXPECT_EQ(NONEQU, 0);
  EXPECT_EQ(NUMEQU, 0);
  EXPECT_EQ(store_file_size(9), 0u);
}

}  // namespace
}  // namespace kodra
