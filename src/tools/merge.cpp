#include <cctype>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "core/checked_write.h"
#include "core/file_checks.h"
#include "core/console.h"
#include "tools/collect.h"

namespace kodra {
namespace {

// The output, refused when it is not a regular file (a FIFO would block the
// open).
std::FILE* create_output(const std::string& path) {
  if (output_not_regular(path)) return nullptr;
  std::string why;
  std::FILE* f = open_output_file(path, "w", why);
  if (f == nullptr) std::printf(" File %s cannot be opened for writing\n", path.c_str());
  return f;
}

// Prints the part's path, then opens it; a missing part gets the message.
std::FILE* open_part(const std::string& path) {
  std::printf("%s", path.c_str());
  std::FILE* f = open_readable_file(path);
  if (f == nullptr) std::printf("File with name: %s  does not exist", path.c_str());
  return f;
}

// One line with its line end, if it has one; false at the end of the file.
bool read_raw_line(std::FILE* f, std::string& line) {
  line.clear();
  int ch;
  while ((ch = std::fgetc(f)) != EOF) {
    line.push_back(static_cast<char>(ch));
    if (ch == '\n') break;
  }
  // A last line without a line end is still delivered; false means nothing was left to read, so
  // after true the caller may look at line[0].
  return !line.empty();
}

void put(std::FILE* f, const std::string& text) { std::fwrite(text.data(), 1, text.size(), f); }

// A header of a later part is dropped when its second character is 2, 3 or 4.
bool keeps_header(const std::string& line, int part) {
  if (part == 0 || line.size() < 2) return true;
  return line[1] != '2' && line[1] != '3' && line[1] != '4';
}

// The next white-space delimited token of `f` as an int; false at the end of
// the file or when the token is not a decimal number that fits an int.
// `stopped` tells the second case.
bool read_table_int(std::FILE* f, int& value, bool& stopped) {
  int ch = std::fgetc(f);
  while (ch != EOF && std::isspace(ch)) ch = std::fgetc(f);
  // stopped stays false here, so the caller ends the part without a warning.
  if (ch == EOF) return false;
  std::string token;
  while (ch != EOF && !std::isspace(ch)) {
    token.push_back(static_cast<char>(ch));
    ch = std::fgetc(f);
  }
  const char* first = token.data();
  // from_chars takes a minus sign but no plus, so +7 is parsed from the 7 on.
  if (!token.empty() && token[0] == '+') ++first;
  const char* last = token.data() + token.size();
  const auto [end, error] = std::from_chars(first, last, value);
  // 12x leaves end short of last, and 3000000000 overflows int; both count as not a number.
  if (error != std::errc() || end != last) {
    stopped = true;
    return false;
  }
  return true;
}

constexpr int kTableRows = 100;
constexpr int kTableColumns = 50;
using count_table = std::vector<std::vector<uint64_t>>;

// Adds the triples of one part; j >= 5 only for parts after the first.
void add_part_triples(std::FILE* f, const std::string& path, int part, count_table& t) {
  int triple[3];
  for (;;) {
    bool stopped = false;
    int got = 0;
    while (got < 3 && read_table_int(f, triple[got], stopped)) ++got;
    // One or two numbers left over at the end are dropped without being added.
    if (got < 3) {
      if (stopped) std::printf(" %s: reading stopped at a text that is not a number\n", path.c_str());
      return;
    }
    const int c = triple[0], j = triple[1];
    // The count is added modulo 2^64, as the table's words are unsigned.
    const uint64_t d = static_cast<uint64_t>(static_cast<int64_t>(triple[2]));
    // Tested before the range check, so a later part's triple with a negative j is passed over
    // without a warning.
    if (part > 0 && j < 5) continue;
    if (c < 0 || c >= kTableRows || j < 0 || j >= kTableColumns) {
      std::printf(" Triple %d %d %d of %s lies outside the table and is skipped\n", c, j, triple[2],
                  path.c_str());
      continue;
    }
    // The triple 3 7 20 adds 20 to its cell, to the total of row 3 and to the total of column 7.
    t[c][j] += d;
    t[c][0] += d;
    t[0][j] += d;
  }
}

void write_table(std::FILE* out, const count_table& t) {
  for (int r = 0; r < kTableRows; ++r) {
    if (t[r][0] != 0) {
      std::fprintf(out, " %d ", r);
      // Columns are chosen by the totals in row 0, so every printed row shows the same columns,
      // zeros included.
      for (int j = 0; j < kTableColumns; ++j)
        if (t[0][j] != 0) std::fprintf(out, " %llu  ", static_cast<unsigned long long>(t[r][j]));
    }
    std::fprintf(out, " \n  ");
  }
}

template <class Merger>
void merge_dialog(Merger merge) {
  int result = 0;
  while (result != 1) {
    std::string stem, name;
    std::printf(" enter the directory:");
    read_line(stem);
    std::printf("enter the number of treds:");
    const int count = read_int(0, 10000, 0);
    std::printf(" enter the name:");
    read_line(name);
    result = merge(stem, name, count);
  }
}

}  // namespace

std::string run_part_path(const std::string& stem, int i, const std::string& name) {
  return stem + std::to_string(i) + "/" + name;
}

int merge_run_dirs(const std::string& stem, const std::string& name, int count) {
  std::FILE* all = create_output("all" + name);
  if (all == nullptr) return 0;
  std::FILE* inf = create_output("all" + name + "inf");
  if (inf == nullptr) {
    std::fclose(all);
    return 0;
  }
  int total = 0;
  std::string line;
  for (int i = 0; i < count; ++i) {
    const std::string path = run_part_path(stem, i, name);
    std::FILE* part = open_part(path);
    if (part == nullptr) {
      std::fclose(inf);
      std::fclose(all);
      return 5;
    }
    int structures = 0;
    while (read_raw_line(part, line)) {
      if (line[0] != '?') {
        put(all, line);
      } else if (keeps_header(line, i)) {
        put(all, line);
        structures += 1;
        total += 1;
      }
      if (line.size() > 5 && line[5] == 'E') put(inf, line);
    }
    std::fprintf(all, "PR    %d   NUMSTRUCT - %d  \n", i, structures);
    std::fprintf(inf, "PR    %d   NUMSTRUCT - %d  \n", i, structures);
    std::fclose(part);
  }
  std::fprintf(all, "\n  NUMSTRUCTALL  %d  \n", total);
  std::fprintf(inf, "\n  NUMSTRUCTALL  %d  \n", total);
  checked_close(inf, "all" + name + "inf");
  checked_close(all, "all" + name);
  return 1;
}

int merge_run_tables(const std::string& stem, const std::string& name, int count) {
  std::FILE* out = create_output("all" + name);
  if (out == nullptr) return 0;
  count_table t(kTableRows, std::vector<uint64_t>(kTableColumns, 0));
  t[0][0] = 1;
  for (int i = 0; i < count; ++i) {
    const std::string path = run_part_path(stem, i, name);
    std::FILE* part = open_part(path);
    if (part == nullptr) {
      std::fclose(out);
      return 5;
    }
    add_part_triples(part, path, i, t);
    std::fclose(part);
  }
  write_table(out, t);
  checked_close(out, "all" + name);
  return 1;
}

void merge_run_dirs_dialog() { merge_dialog(merge_run_dirs); }

void merge_run_tables_dialog() { merge_dialog(merge_run_tables); }

}  // namespace kodra
