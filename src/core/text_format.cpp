#include "core/text_format.h"

#include <cctype>
#include <cstdint>
#include <string>
#include <vector>

#include "core/field.h"
#include "core/report.h"

namespace kodra {
namespace {

constexpr const char* kUnit = "cons_str";

// Longest label kept from a header line; the rest of the line is dropped.
constexpr std::size_t kLabelMax = 55;

// Largest comma-form entry a byte record may take: every field table is 65
// entries wide, so 65 and more would index past them.
constexpr int kCommaEntryLimit = 65;

// A block may not hold more entries than this; the sizes come from the file
// and would otherwise drive allocations and index arithmetic past int range.
constexpr int64_t kMaxEntries = int64_t{1} << 30;

// One "%d" conversion: white space (line ends included), an optional sign,
// then at least one digit. False when no number stands there or it does not
// fit into an int. The first character after the digits stays unread.
bool read_header_number(std::FILE* f, int32_t& value) {
  int ch = std::getc(f);
  while (ch != EOF && std::isspace(static_cast<unsigned char>(ch))) ch = std::getc(f);
  bool negative = false;
  if (ch == '+' || ch == '-') {
    negative = (ch == '-');
    ch = std::getc(f);
  }
  if (ch == EOF || !std::isdigit(static_cast<unsigned char>(ch))) {
    if (ch != EOF) std::ungetc(ch, f);
    return false;
  }
  int64_t v = 0;
  bool overflow = false;
  while (ch != EOF && std::isdigit(static_cast<unsigned char>(ch))) {
    v = v * 10 + (ch - '0');
    if (v > INT32_MAX) {
      overflow = true;
      v = INT32_MAX;
    }
    ch = std::getc(f);
  }
  if (ch != EOF) std::ungetc(ch, f);
  if (overflow) return false;
  value = static_cast<int32_t>(negative ? -v : v);
  return true;
}

// Skips the rest of the current line, line end included.
void skip_line(std::FILE* f) {
  int ch = std::getc(f);
  while (ch != EOF && ch != '\n') ch = std::getc(f);
}

// The shape of a block, checked before anything else is read.
struct block_header {
  int32_t m = 0, n = 0, q = 0;
};

block_header read_block_header(std::FILE* f) {
  block_header h;
  if (!read_header_number(f, h.m) || !read_header_number(f, h.n) ||
      !read_header_number(f, h.q)) {
    std::printf(" Matrix block: the header does not start with three numbers m n q\n");
    KODRA_FAIL(kUnit, "header not readable");
  }
  if (h.m < 1 || h.n < 1) {
    std::printf(" Matrix block: %d rows and %d columns\n", h.m, h.n);
    KODRA_FAIL(kUnit, "(m<1)||(n<1)");
  }
  if (!field_supported(h.q)) {
    std::printf(" Matrix block: no field with %d elements\n", h.q);
    KODRA_FAIL(kUnit, "q not supported");
  }
  if (static_cast<int64_t>(h.m) * h.n > kMaxEntries) {
    std::printf(" Matrix block: %d x %d entries are too many\n", h.m, h.n);
    KODRA_FAIL(kUnit, "(m*n)>(1<<30)");
  }
  return h;
}

[[noreturn]] void fail_end_of_file(int32_t row, int32_t m) {
  std::printf(" Matrix block: the file ends before row %d of %d\n", row, m);
  KODRA_FAIL(kUnit, "EOF in block");
}

// The character test of both row forms: a decimal digit below q. Characters
// past '9' are refused even when q > 10 (the digit form has one character
// per entry, so they cannot stand for 10 and more).
bool entry_char_ok(char ch, int32_t q) {
  return ch >= '0' && ch <= '9' && ch - '0' <= q - 1;
}

[[noreturn]] void fail_char() { KODRA_FAIL(kUnit, "!((48<=ch[i])&&(48+q-1>=ch[i]))"); }

// Parses one row line into n entries appended to `out`.
void parse_row(const std::string& line, int32_t n, int32_t q, std::vector<uint8_t>& out) {
  int64_t commas = 0;
  for (char ch : line)
    if (ch == ',') ++commas;
  if (commas != 0 && commas != n) KODRA_FAIL(kUnit, "(com>0)&&(com!=n)");
  if (commas == 0) {
    // Digit form: the first n characters; anything after them is ignored.
    for (int32_t j = 0; j < n; ++j) {
      if (static_cast<std::size_t>(j) >= line.size()) fail_char();
      const char ch = line[static_cast<std::size_t>(j)];
      if (!entry_char_ok(ch, q)) fail_char();
      out.push_back(static_cast<uint8_t>(ch - '0'));
    }
    return;
  }
  // Comma form: the texts before the first n commas; the text after the
  // n-th comma is ignored. Entries are not compared with q.
  int value = 0;
  int32_t done = 0;
  for (char ch : line) {
    if (ch == ',') {
      if (value >= kCommaEntryLimit) KODRA_FAIL(kUnit, "comma entry>=65");
      out.push_back(static_cast<uint8_t>(value));
      value = 0;
      if (++done == n) return;
      continue;
    }
    if (!entry_char_ok(ch, q)) fail_char();
    value = value * 10 + (ch - '0');
    if (value > kCommaEntryLimit) value = kCommaEntryLimit;  // already refused; no overflow
  }
}

// Reads the label: the rest of the header line, at most kLabelMax characters;
// two blanks when the line end follows q at once.
std::string read_label(std::FILE* f) {
  std::string rest;
  read_text_line(f, rest);
  if (rest.empty()) return "  ";
  if (rest.size() > kLabelMax) rest.resize(kLabelMax);
  return rest;
}

void switch_field(int32_t q) {
  if (!set_field(q)) KODRA_FAIL(kUnit, "q not supported");
}

// Old-reader rows: n single characters per row, a digit gives its value and
// any other character repeats the last value. `end_of_row` skips what follows
// a row (not after the last one).
template <class SkipRowEnd>
std::vector<uint8_t> read_old_rows(std::FILE* f, const block_header& h, SkipRowEnd end_of_row) {
  std::vector<uint8_t> values;
  uint8_t last = 0;
  for (int32_t i = 1; i <= h.m; ++i) {
    for (int32_t j = 1; j <= h.n; ++j) {
      const int ch = std::getc(f);
      if (ch == EOF) fail_end_of_file(i, h.m);
      if (ch >= '0' && ch <= '9') last = static_cast<uint8_t>(ch - '0');
      values.push_back(last);
    }
    if (i < h.m) end_of_row(f);
  }
  return values;
}

}  // namespace

bool read_text_line(std::FILE* f, std::string& line) {
  line.clear();
  int ch = std::getc(f);
  if (ch == EOF) return false;
  while (ch != EOF && ch != '\n') {
    line.push_back(static_cast<char>(ch));
    ch = std::getc(f);
  }
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return true;
}

void read_qmat(std::FILE* f, qmat& record) {
  const block_header h = read_block_header(f);
  std::string label = read_label(f);

  // Check every row before the record or the field tables change.
  std::vector<uint8_t> values;
  std::string line;
  for (int32_t i = 1; i <= h.m; ++i) {
    if (!read_text_line(f, line)) fail_end_of_file(i, h.m);
    parse_row(line, h.n, h.q, values);
  }

  qmat_init(record, h.m, h.n, h.q);
  switch_field(h.q);
  record.k = h.m;
  record.label = std::move(label);
  std::size_t at = 0;
  for (int32_t i = 1; i <= h.m; ++i) {
    uint8_t* row = record.a[i];
    for (int32_t j = 1; j <= h.n; ++j) row[j] = values[at++];
  }
}

void read_qmat_old(std::FILE* f, qmat& record) {
  const block_header h = read_block_header(f);
  skip_line(f);
  const std::vector<uint8_t> values = read_old_rows(f, h, skip_line);

  qmat_init(record, h.m, h.n, h.q);
  switch_field(h.q);
  record.k = h.m;
  std::size_t at = 0;
  for (int32_t i = 1; i <= h.m; ++i)
    for (int32_t j = 1; j <= h.n; ++j) record.a[i][j] = values[at++];
}

void read_imat_old(std::FILE* f, imat& record) {
  const block_header h = read_block_header(f);
  skip_line(f);
  // Rows end with a carriage return, a line end, or both.
  auto skip_row_end = [](std::FILE* in) {
    int ch = std::getc(in);
    while (ch != EOF && ch != '\n' && ch != '\r') ch = std::getc(in);
    if (ch == '\r') {
      const int next = std::getc(in);
      if (next != '\n' && next != EOF) std::ungetc(next, in);
    }
  };
  const std::vector<uint8_t> values = read_old_rows(f, h, skip_row_end);

  imat_init(record, h.m, h.n, h.q);
  switch_field(h.q);
  record.q = h.q;
  record.k = h.m;
  std::size_t at = 0;
  for (int32_t i = 1; i <= h.m; ++i)
    for (int32_t j = 1; j <= h.n; ++j) record.a[i][j] = values[at++];
}

}  // namespace kodra
