#include "core/text_format.h"

#include <algorithm>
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

// Characters of the file being read, with the count of line ends consumed
// (an unread line end is uncounted again).
struct source {
  std::FILE* f;
  int64_t newlines = 0;

  int get() {
    const int ch = std::getc(f);
    if (ch == '\n') ++newlines;
    return ch;
  }
  void unget(int ch) {
    if (ch == EOF) return;
    if (ch == '\n') --newlines;
    std::ungetc(ch, f);
  }
};

// Where the block being read stands: its ordinal and the line of its '?'
// (0 when the caller keeps no count).
struct block_place {
  int32_t ordinal = 0;
  int64_t line = 0;
};

// The start of a fault's console line: " Matrix block 7 at line 31: ".
void print_place(const block_place& at) {
  if (at.ordinal > 0)
    std::printf(" Matrix block %d at line %lld: ", at.ordinal, static_cast<long long>(at.line));
  else
    std::printf(" Matrix block: ");
}

// One "%d" conversion: white space (line ends included), an optional sign,
// then at least one digit. False when no number stands there or it does not
// fit into an int. The first character after the digits stays unread.
bool read_header_number(source& in, int32_t& value) {
  int ch = in.get();
  while (ch != EOF && std::isspace(static_cast<unsigned char>(ch))) ch = in.get();
  bool negative = false;
  if (ch == '+' || ch == '-') {
    negative = (ch == '-');
    ch = in.get();
  }
  if (ch == EOF || !std::isdigit(static_cast<unsigned char>(ch))) {
    in.unget(ch);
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
    ch = in.get();
  }
  in.unget(ch);
  if (overflow) return false;
  value = static_cast<int32_t>(negative ? -v : v);
  return true;
}

// Skips the rest of the current line, line end included.
void skip_line(source& in) {
  int ch = in.get();
  while (ch != EOF && ch != '\n') ch = in.get();
}

// The shape of a block, checked before anything else is read.
struct block_header {
  int32_t m = 0, n = 0, q = 0;
};

// What a block reader lets pass instead of ending the run.
struct block_leave {
  bool empty_ok = false;  // m = 0 (a block without rows)
  bool other_q_ok = false;  // a field size without tables
};

// With `leave.empty_ok`, m = 0 passes; with `leave.other_q_ok`, any q does.
block_header read_block_header(source& in, const block_place& at, block_leave leave = {}) {
  block_header h;
  if (!read_header_number(in, h.m) || !read_header_number(in, h.n) ||
      !read_header_number(in, h.q)) {
    print_place(at);
    std::printf("the header does not start with three numbers m n q\n");
    KODRA_FAIL(kUnit, "header not readable");
  }
  if (h.m < (leave.empty_ok ? 0 : 1) || h.n < 1) {
    print_place(at);
    std::printf("%d rows and %d columns\n", h.m, h.n);
    KODRA_FAIL(kUnit, "(m<1)||(n<1)");
  }
  if (!field_supported(h.q)) {
    if (leave.other_q_ok) return h;
    print_place(at);
    std::printf("no field with %d elements\n", h.q);
    KODRA_FAIL(kUnit, "q not supported");
  }
  if (static_cast<int64_t>(h.m) * h.n > kMaxEntries) {
    print_place(at);
    std::printf("%d x %d entries are too many\n", h.m, h.n);
    KODRA_FAIL(kUnit, "(m*n)>(1<<30)");
  }
  return h;
}

[[noreturn]] void fail_end_of_file(const block_place& at, int32_t row, int32_t m) {
  print_place(at);
  std::printf("the file ends before row %d of %d\n", row, m);
  KODRA_FAIL(kUnit, "EOF in block");
}

// The character test of both row forms: a decimal digit below q. Characters
// past '9' are refused even when q > 10 (the digit form has one character
// per entry, so they cannot stand for 10 and more).
bool entry_char_ok(int ch, int32_t q) {
  return ch >= '0' && ch <= '9' && ch - '0' <= q - 1;
}

// What a row line held, gathered while it is read: both forms are followed
// at once, since only the comma count of the whole line tells which one the
// line is in. The entries go into two buffers of n bytes each.
struct row_scan {
  int64_t length = 0;  // characters before the line end
  int64_t commas = 0;
  bool digits_ok = true;  // the first n characters pass the character test
  int32_t tokens = 0;     // comma-form entries taken (at most n)
  int value = 0;          // the comma text being read
  enum { none, bad_char, big_entry } comma_fault = none;  // first fault in order
};

// Entry `index` (from 0) of a row buffer. The buffers grow with what the
// lines really hold, in doubling steps up to n, so a header that promises
// more columns than the file has costs no memory.
void put_entry(std::vector<uint8_t>& row, int64_t index, int32_t n, uint8_t value) {
  const uint64_t at = static_cast<uint64_t>(index);
  if (at >= row.size()) {
    const uint64_t size = std::min<uint64_t>(static_cast<uint64_t>(n),
                                             std::max<uint64_t>(2 * row.size(), at + 1));
    if (!try_twice([&] { row.resize(static_cast<std::size_t>(size)); }))
      KODRA_FAIL(kUnit, "ch==NULL");
  }
  row[static_cast<std::size_t>(at)] = value;
}

row_scan scan_row(source& in, int32_t n, int32_t q, std::vector<uint8_t>& digit_row,
                  std::vector<uint8_t>& comma_row) {
  row_scan r;
  for (int ch = in.get(); ch != EOF && ch != '\n'; ch = in.get()) {
    ++r.length;
    if (r.length <= n) {
      if (entry_char_ok(ch, q))
        put_entry(digit_row, r.length - 1, n, static_cast<uint8_t>(ch - '0'));
      else
        r.digits_ok = false;
    }
    if (ch == ',') ++r.commas;
    // Comma form: the texts before the first n commas; the text after the
    // n-th comma is ignored. Entries are not compared with q.
    if (r.tokens == n || r.comma_fault != row_scan::none) continue;
    if (ch == ',') {
      if (r.value >= kCommaEntryLimit) {
        r.comma_fault = row_scan::big_entry;
        continue;
      }
      put_entry(comma_row, r.tokens++, n, static_cast<uint8_t>(r.value));
      r.value = 0;
    } else if (!entry_char_ok(ch, q)) {
      r.comma_fault = row_scan::bad_char;
    } else {
      r.value = r.value * 10 + (ch - '0');
      if (r.value > kCommaEntryLimit) r.value = kCommaEntryLimit;  // refused anyway; no overflow
    }
  }
  return r;
}

[[noreturn]] void fail_char(const block_place& at, int32_t row, int32_t q) {
  print_place(at);
  std::printf("row %d holds a character that is not a digit below %d\n", row, q);
  KODRA_FAIL(kUnit, "!((48<=ch[i])&&(48+q-1>=ch[i]))");
}

// Reads row `row` (its line must exist) and gives its n entries in the form
// its comma count selects.
const std::vector<uint8_t>& read_row(source& in, const block_place& at, const block_header& h,
                                     int32_t row, std::vector<uint8_t>& digit_row,
                                     std::vector<uint8_t>& comma_row) {
  const int first = in.get();
  if (first == EOF) fail_end_of_file(at, row, h.m);
  in.unget(first);
  const row_scan r = scan_row(in, h.n, h.q, digit_row, comma_row);
  if (r.commas != 0 && r.commas != h.n) {
    print_place(at);
    std::printf("row %d has %lld commas; a row has none or %d\n", row,
                static_cast<long long>(r.commas), h.n);
    KODRA_FAIL(kUnit, "(com>0)&&(com!=n)");
  }
  if (r.commas == 0) {
    // Digit form: the first n characters; anything after them is ignored.
    if (r.length < h.n) {
      print_place(at);
      std::printf("row %d has %lld characters, fewer than %d\n", row,
                  static_cast<long long>(r.length), h.n);
      KODRA_FAIL(kUnit, "!((48<=ch[i])&&(48+q-1>=ch[i]))");
    }
    if (!r.digits_ok) fail_char(at, row, h.q);
    return digit_row;
  }
  if (r.comma_fault == row_scan::bad_char) fail_char(at, row, h.q);
  if (r.comma_fault == row_scan::big_entry) {
    print_place(at);
    std::printf("row %d has an entry of %d or more\n", row, kCommaEntryLimit);
    KODRA_FAIL(kUnit, "comma entry>=65");
  }
  return comma_row;
}

// Entries of a block gathered row by row before the record is shaped. The
// buffer grows in doubling steps up to the block's m * n entries (at most
// kMaxEntries), each step through the memory layer.
void append_row(std::vector<uint8_t>& values, const uint8_t* row, int32_t n, int64_t total) {
  const uint64_t need = values.size() + static_cast<uint64_t>(n);
  if (need > values.capacity()) {
    const uint64_t doubled = 2 * static_cast<uint64_t>(values.capacity());
    checked_reserve(values, std::min<uint64_t>(static_cast<uint64_t>(total),
                                               std::max(doubled, need)),
                    "values==NULL");
  }
  values.insert(values.end(), row, row + n);
}

// Reads the label: the rest of the header line, of which at most kLabelMax
// characters are kept; two blanks when the line end follows q at once. One
// carriage return right before the line end is not part of the line.
std::string read_label(source& in) {
  std::string label;
  int64_t length = 0;
  for (int ch = in.get(); ch != EOF && ch != '\n'; ch = in.get()) {
    ++length;
    if (label.size() <= kLabelMax) label.push_back(static_cast<char>(ch));
  }
  if (length == static_cast<int64_t>(label.size()) && !label.empty() && label.back() == '\r')
    label.pop_back();
  if (label.size() > kLabelMax) label.resize(kLabelMax);
  if (label.empty()) return "  ";
  return label;
}

void switch_field(int32_t q) {
  if (!set_field(q)) KODRA_FAIL(kUnit, "q not supported");
}

enum class block_read { full, empty, other_q };

// Only the header line is read, and nothing else changed, for a block of 0
// rows (with `leave.empty_ok`) or over a field without tables (with
// `leave.other_q_ok`; its rows hold no '?', so the next skip to a '?' passes
// over them). The header is left in `header`.
block_read read_block(source& in, const block_place& at, qmat& record, block_leave leave,
                      block_header& header) {
  const block_header h = read_block_header(in, at, leave);
  header = h;
  std::string label = read_label(in);
  if (!field_supported(h.q)) return block_read::other_q;
  if (h.m == 0) return block_read::empty;

  // Check every row before the record or the field tables change. The row
  // buffers and the entries gathered grow with the lines read, never ahead
  // of them.
  const int64_t total = static_cast<int64_t>(h.m) * h.n;
  std::vector<uint8_t> digit_row, comma_row, values;
  for (int32_t i = 1; i <= h.m; ++i) {
    const std::vector<uint8_t>& row = read_row(in, at, h, i, digit_row, comma_row);
    append_row(values, row.data(), h.n, total);
  }

  qmat_init(record, h.m, h.n, h.q);
  switch_field(h.q);
  record.k = h.m;
  record.label = std::move(label);
  std::size_t next = 0;
  for (int32_t i = 1; i <= h.m; ++i) {
    uint8_t* row = record.a[i];
    for (int32_t j = 1; j <= h.n; ++j) row[j] = values[next++];
  }
  return block_read::full;
}

// Old-reader rows: n single characters per row, a digit gives its value and
// any other character repeats the last value. `end_of_row` skips what follows
// a row (not after the last one).
template <class SkipRowEnd>
std::vector<uint8_t> read_old_rows(source& in, const block_header& h, SkipRowEnd end_of_row) {
  const int64_t total = static_cast<int64_t>(h.m) * h.n;
  std::vector<uint8_t> values, row;
  checked_assign(row, static_cast<uint64_t>(h.n), uint8_t{0}, "ch==NULL");
  uint8_t last = 0;
  for (int32_t i = 1; i <= h.m; ++i) {
    for (int32_t j = 1; j <= h.n; ++j) {
      const int ch = in.get();
      if (ch == EOF) fail_end_of_file(block_place{}, i, h.m);
      if (ch >= '0' && ch <= '9') last = static_cast<uint8_t>(ch - '0');
      row[static_cast<std::size_t>(j - 1)] = last;
    }
    append_row(values, row.data(), h.n, total);
    if (i < h.m) end_of_row(in);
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
  source in{f};
  block_header header;
  read_block(in, block_place{}, record, block_leave{}, header);
}

bool skip_to_next_block(std::FILE* f) {
  int ch;
  while ((ch = std::fgetc(f)) != EOF)
    if (ch == '?') return true;
  return false;
}

bool read_next_qmat(block_reader& in, qmat& record) {
  source text{in.f};
  int ch = text.get();
  while (ch != EOF && ch != '?') ch = text.get();
  in.line += text.newlines;
  if (ch == EOF) return false;
  text.newlines = 0;
  block_header header;
  const block_read r = read_block(text, block_place{in.blocks + 1, in.line}, record,
                                  block_leave{in.empty_ok, in.other_q_ok}, header);
  in.empty = r == block_read::empty;
  in.other_q = r == block_read::other_q;
  in.other_q_size = in.other_q ? header.q : 0;
  in.line += text.newlines;
  in.blocks += 1;
  return true;
}

void read_qmat_old(std::FILE* f, qmat& record) {
  source in{f};
  const block_header h = read_block_header(in, block_place{});
  skip_line(in);
  const std::vector<uint8_t> values = read_old_rows(in, h, skip_line);

  qmat_init(record, h.m, h.n, h.q);
  switch_field(h.q);
  record.k = h.m;
  std::size_t at = 0;
  for (int32_t i = 1; i <= h.m; ++i)
    for (int32_t j = 1; j <= h.n; ++j) record.a[i][j] = values[at++];
}

void read_imat_old(std::FILE* f, imat& record) {
  source in{f};
  const block_header h = read_block_header(in, block_place{});
  skip_line(in);
  // Rows end with a carriage return, a line end, or both.
  auto skip_row_end = [](source& text) {
    int ch = text.get();
    while (ch != EOF && ch != '\n' && ch != '\r') ch = text.get();
    if (ch == '\r') {
      const int next = text.get();
      if (next != '\n') text.unget(next);
    }
  };
  const std::vector<uint8_t> values = read_old_rows(in, h, skip_row_end);

  imat_init(record, h.m, h.n, h.q);
  switch_field(h.q);
  record.q = h.q;
  record.k = h.m;
  std::size_t at = 0;
  for (int32_t i = 1; i <= h.m; ++i)
    for (int32_t j = 1; j <= h.n; ++j) record.a[i][j] = values[at++];
}

}  // namespace kodra
