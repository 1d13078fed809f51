// The '?'-block reader on arbitrary bytes.
//
// The bytes are a matrix text file; every block is read in turn as the runs
// read them (read_next_qmat). A malformed block ends the program through the
// assertion report (status 1), an outcome like any other. Every block that
// is read must be sound -- a size of at least one row and column, a
// supported field, a label of at most 55 characters on one line, entries
// whose decimal digits all lie below q -- and every block writer that
// carries the record's q must write it as text that reads back as the same
// matrix: write_qmat, write_qmat_ext, write_transposed_6 and
// append_qmat_transposed (these two transposed), write_qmat_skip_zero_cols
// (without its leading zero columns), and for 0/1 matrices over GF(2)
// append_qmat_binary and append_binary_mat_6.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "core/field.h"
#include "core/init.h"
#include "core/text_format.h"
#include "core/writers.h"
#include "support/fuzz_support.h"

namespace kodra::fuzz {
namespace {

// The shape and entries of one block, as read.
struct block {
  int32_t m = 0, n = 0, q = 0;
  std::vector<uint8_t> entries;  // row by row
};

block block_of(const qmat& c) { return block{c.m, c.n, c.q, entries_of(c)}; }

block transposed(const block& b) {
  block t{b.n, b.m, b.q, std::vector<uint8_t>(b.entries.size())};
  for (int32_t i = 0; i < b.m; ++i)
    for (int32_t j = 0; j < b.n; ++j)
      t.entries[static_cast<std::size_t>(j) * b.m + i] = b.entries[static_cast<std::size_t>(i) * b.n + j];
  return t;
}

// Every decimal digit of v lies below q (what both row forms let through).
bool digits_below(int v, int q) {
  do {
    if (v % 10 >= q) return false;
    v /= 10;
  } while (v > 0);
  return true;
}

void check_sound(const qmat& c) {
  if (c.m < 1 || c.n < 1) finding("a block with no rows or no columns was read");
  if (!field_supported(c.q)) finding("a block over an unsupported field was read");
  if (c.k != c.m) finding("k is not the number of rows");
  if (c.label.size() > 55) finding("a label longer than 55 characters");
  if (c.label.find('\n') != std::string::npos) finding("a label holds a line end");
  for (int32_t i = 1; i <= c.m; ++i)
    for (int32_t j = 1; j <= c.n; ++j)
      if (!digits_below(c.a[i][j], c.q) || c.a[i][j] >= 65)
        finding("entry " + std::to_string(c.a[i][j]) + " cannot stand in a block over GF(" +
                std::to_string(c.q) + ")");
}

// The blocks of `text`, read as the runs read them; every one must read.
std::vector<block> read_back(const std::string& text, const char* writer) {
  std::vector<block> blocks;
  std::FILE* f = open_text(text);
  qmat c;
  block_reader in{f};
  const int status = run_to_end([&] {
    while (read_next_qmat(in, c)) blocks.push_back(block_of(c));
  });
  std::fclose(f);
  if (status != -1) finding(std::string("the text written by ") + writer + " does not read back:\n" + text);
  return blocks;
}

void expect_same(const block& want, const std::string& text, const char* writer) {
  const std::vector<block> got = read_back(text, writer);
  if (got.size() != 1) finding(std::string(writer) + " wrote " + std::to_string(got.size()) + " blocks");
  const block& b = got[0];
  if (b.m != want.m || b.n != want.n || b.q != want.q || b.entries != want.entries)
    finding(std::string("the block written by ") + writer + " reads back different:\n" + text);
}

const std::string kAppendFile = "appended";

std::string appended(void (*write)(const std::string&, const qmat&, int, int), const qmat& c,
                     int count) {
  std::remove(kAppendFile.c_str());
  write(kAppendFile, c, count, 1);
  return read_whole_file(kAppendFile);
}

void check_writers(const qmat& c) {
  const block b = block_of(c);
  {
    text_sink out;
    write_qmat(out.f, c, c.m, 7);
    expect_same(b, out.text(), "write_qmat");
  }
  {
    text_sink out;
    write_qmat_ext(out.f, c, c.m, 7, "1");
    expect_same(b, out.text(), "write_qmat_ext");
  }
  const block t = transposed(b);
  {
    text_sink out;
    write_transposed_6(out.f, c, c.m, 7);
    expect_same(t, out.text(), "write_transposed_6");
  }
  expect_same(t, appended(append_qmat_transposed, c, c.m), "append_qmat_transposed");

  // Leading all-zero columns are left out; a matrix of zeros has nothing left.
  int32_t zero = 0;
  for (int32_t j = 1; j <= c.n; ++j) {
    bool all = true;
    for (int32_t i = 1; i <= c.m && all; ++i) all = c.a[i][j] == 0;
    zero += all;
  }
  bool leading = true;
  for (int32_t j = 1; j <= zero && leading; ++j)
    for (int32_t i = 1; i <= c.m && leading; ++i) leading = c.a[i][j] == 0;
  if (leading && zero < c.n) {
    block s{c.m, c.n - zero, c.q, {}};
    for (int32_t i = 1; i <= c.m; ++i)
      for (int32_t j = zero + 1; j <= c.n; ++j) s.entries.push_back(c.a[i][j]);
    text_sink out;
    write_qmat_skip_zero_cols(out.f, c, c.m, 7);
    expect_same(s, out.text(), "write_qmat_skip_zero_cols");
  }

  bool binary = c.q == 2;
  for (uint8_t e : b.entries) binary = binary && e <= 1;
  if (binary) {
    std::remove(kAppendFile.c_str());
    append_qmat_binary(kAppendFile, c, c.m, 3, 4);
    expect_same(b, read_whole_file(kAppendFile), "append_qmat_binary");
    expect_same(b, appended(append_binary_mat_6, c, c.m), "append_binary_mat_6");
  }
}

}  // namespace
}  // namespace kodra::fuzz

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  kodra::fuzz::enter_private_dir("block_reader", argc, argv);
  kodra::init_globals();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  using namespace kodra;
  using namespace kodra::fuzz;
  std::FILE* f = open_bytes(data, size);
  block_reader in{f};
  qmat c;
  // A few blocks show every path; more only cost time.
  while (in.blocks < 50 && next_block_or_report(in, c)) {
    check_sound(c);
    check_writers(c);
  }
  std::fclose(f);
  return 0;
}
