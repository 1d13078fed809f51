#include "core/console.h"

#include <cctype>
#include <cstdint>

#include "core/checked_write.h"
#include "core/report.h"
#include "core/shared_state.h"
#include "core/text_format.h"

namespace kodra {
namespace {

// A console line; the end of the input ends the program (status 1).
std::string console_line() {
  std::fflush(stdout);
  std::string line;
  if (!read_text_line(stdin, line)) console_end_of_input(1);
  return line;
}

// Parses the start of `text` as a base-10 number: white space, an optional
// sign, at least one digit. `end` is the index after the digits. The value
// saturates far outside the int range, so an overlong number is still a
// number (and out of every range), never a wrapped one.
bool parse_leading_int(const std::string& text, int64_t& value, std::size_t& end) {
  std::size_t i = 0;
  while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = (text[i] == '-');
    ++i;
  }
  const std::size_t digits = i;
  int64_t v = 0;
  constexpr int64_t kCap = int64_t{1} << 40;
  while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) {
    v = v * 10 + (text[i] - '0');
    if (v > kCap) v = kCap;
    ++i;
  }
  if (i == digits) return false;
  value = negative ? -v : v;
  end = i;
  return true;
}

// A line that is exactly one number (the line end follows its digits).
bool whole_line_int(const std::string& line, int64_t& value) {
  std::size_t end = 0;
  return parse_leading_int(line, value, end) && end == line.size();
}

bool fits_int(int64_t v) { return v >= INT32_MIN && v <= INT32_MAX; }

void drop_rest_of_line(int ch) {
  while (ch != EOF && ch != '\n') ch = std::getchar();
}

// The "%d" read of the menus and dialogs. Returns 1 with a number, 0 when
// the token is not a number (the rest of its line is dropped), -1 at the end
// of the input before any token.
int console_scan_int(int& value) {
  std::fflush(stdout);
  int ch = std::getchar();
  while (ch != EOF && std::isspace(ch)) ch = std::getchar();
  if (ch == EOF) return -1;
  bool negative = false;
  if (ch == '+' || ch == '-') {
    negative = (ch == '-');
    ch = std::getchar();
  }
  if (ch == EOF || !std::isdigit(ch)) {
    drop_rest_of_line(ch);
    return 0;
  }
  int64_t v = 0;
  bool overflow = false;
  while (ch != EOF && std::isdigit(ch)) {
    v = v * 10 + (ch - '0');
    if (v > INT32_MAX) {
      overflow = true;
      v = INT32_MAX;
    }
    ch = std::getchar();
  }
  if (overflow) {
    drop_rest_of_line(ch);
    return 0;
  }
  if (ch != EOF) std::ungetc(ch, stdin);
  value = static_cast<int>(negative ? -v : v);
  return 1;
}

}  // namespace

void console_end_of_input(int status) {
  std::printf("\n End of input\n");
  checked_close(results_file, output_path);
  std::fflush(stdout);
  end_program(status);
}

int console_menu_choice() {
  int value = 0;
  const int got = console_scan_int(value);
  if (got < 0) console_end_of_input(0);
  return got == 1 ? value : 0;
}

bool console_read_int(int& value) {
  int read = 0;
  const int got = console_scan_int(read);
  if (got < 0) console_end_of_input(1);
  if (got == 0) return false;
  value = read;
  return true;
}

std::string console_read_word() {
  std::fflush(stdout);
  int ch = std::getchar();
  while (ch != EOF && std::isspace(ch)) ch = std::getchar();
  if (ch == EOF) console_end_of_input(1);
  std::string word;
  while (ch != EOF && !std::isspace(ch)) {
    word.push_back(static_cast<char>(ch));
    ch = std::getchar();
  }
  if (ch != EOF) std::ungetc(ch, stdin);  // the delimiter stays unread, as with " %s"
  return word;
}

void console_drop_char() {
  std::fflush(stdout);
  (void)std::getchar();
}

void console_drop_line_end() {
  std::fflush(stdout);
  int ch = std::getchar();
  while (ch != EOF && ch != '\n' && std::isspace(ch)) ch = std::getchar();
  if (ch != EOF && ch != '\n') std::ungetc(ch, stdin);
}

namespace {

// The loop of read_int_between; false at the end of the input.
bool read_in_range(int a, int b, int64_t& value) {
  value = -1;
  bool first = true;
  // At least one read, also when -1 happens to lie in [a, b].
  while (first || value < a || value > b) {
    if (!first) std::printf("ENTER THE INTEGER BETWEEN %d and %d ", a, b);
    for (;;) {
      std::fflush(stdout);
      std::string line;
      if (!read_text_line(stdin, line)) return false;
      if (whole_line_int(line, value)) break;
      std::printf("Please enter an integer: ");
    }
    first = false;
  }
  return true;
}

}  // namespace

int read_int_between(int a, int b) {
  int64_t value = -1;
  if (!read_in_range(a, b, value)) console_end_of_input(1);
  return static_cast<int>(value);
}

bool read_int_between_or_end(int a, int b, int& value) {
  int64_t v = -1;
  if (!read_in_range(a, b, v)) return false;
  value = static_cast<int>(v);
  return true;
}

int read_int(int a, int b, int sw) {
  if (sw != 0) return read_int_between(a, b);
  for (;;) {
    int64_t value = -1;
    const std::string line = console_line();
    if (whole_line_int(line, value) && fits_int(value)) return static_cast<int>(value);
  }
}

char read_yes_no() {
  for (;;) {
    const std::string line = console_line();
    if (line.empty()) continue;
    const char c = line[0];
    if (c == 'Y' || c == 'y' || c == 'N' || c == 'n') return c;
  }
}

void read_line(std::string& destination) {
  destination.clear();
  for (;;) {
    std::string line = console_line();
    if (line.empty() || line[0] == ' ') continue;
    destination = std::move(line);
    return;
  }
}

int read_int_line(std::FILE* f) {
  std::string line;
  if (!read_text_line(f, line)) return 0;
  int64_t value = 0;
  std::size_t end = 0;
  if (!parse_leading_int(line, value, end)) return 0;
  if (value > INT32_MAX) return INT32_MAX;
  if (value < INT32_MIN) return INT32_MIN;
  return static_cast<int>(value);
}

void print_terms() {
  std::printf(
      "\n"
      "  Kodra  VER: O.1\n"
      "  A console tool for research on linear codes over GF(q), q <= 64:\n"
      "  equivalence classes, canonical forms and automorphism groups.\n"
      "\n"
      "  Terms of use: Kodra is offered for research use. It comes as it is,\n"
      "  without any warranty of any kind; check the results before you rely\n"
      "  on them or publish them. Use it at your own risk.\n"
      "\n");
}

}  // namespace kodra
