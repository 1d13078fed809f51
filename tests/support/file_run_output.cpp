/*
 * Turns the text written by file-to-file runs back into records, and builds block text in the
 * opposite direction. parse_run_output walks the text once, line by line, and picks a branch by
 * how the line starts; the block and equivalence branches read their further lines from the same
 * stream, so the loop resumes after them. parse_run_frame and group_order_lines instead search
 * console or results text with regular expressions. Malformed input is reported through a false
 * result or an ok flag left false, not by an exception.
 */
#include "support/file_run_output.h"

#include <cstdio>
#include <regex>
#include <sstream>

namespace kodra_test {

namespace {

// A comma anywhere selects the comma form. The digit form reads the first n characters and ignores
// what follows, so "1021 " with n = 4 gives 1, 0, 2, 1.
bool parse_row(const std::string& line, int n, std::vector<int>& row) {
  row.clear();
  if (line.find(',') == std::string::npos) {
    if (static_cast<int>(line.size()) < n) return false;
    for (int j = 0; j < n; ++j) {
      if (line[j] < '0' || line[j] > '9') return false;
      row.push_back(line[j] - '0');
    }
    return true;
  }
  std::istringstream in(line);
  std::string entry;
  // Stops at n entries, so the comma ending "10,3," adds nothing when n = 2; too few entries fail
  // the size check below.
  while (static_cast<int>(row.size()) < n && std::getline(in, entry, ',')) {
    try {
      row.push_back(std::stoi(entry));
    } catch (...) {
      return false;
    }
  }
  return static_cast<int>(row.size()) == n;
}

}  // namespace

bool read_equivalence_line(std::istream& in, const std::string& line, equivalence_line& e) {
  // The minus sign is matched as literal text, so "TR -1" stores tr = 1. A blank in the format
  // matches any run of white space.
  if (std::sscanf(line.c_str(), " %d from input file  equivalent to ->> %d from output file TR -%d",
                  &e.input, &e.output, &e.tr) != 3)
    return false;
  std::string head, pairs;
  if (!std::getline(in, head) || head != " PERM COL" || !std::getline(in, pairs)) return false;
  std::istringstream p(pairs);
  int c = 0, d = 0;
  std::string arrow, semicolon;
  e.map.clear();
  while (p >> c >> arrow >> d >> semicolon) {
    // The coordinates must run 1, 2, 3, ... without gaps: with two pairs stored, c has to be 3.
    // This is what lets map[c - 1] be filled by appending.
    if (arrow != "->" || semicolon != ";" || c != static_cast<int>(e.map.size()) + 1) return false;
    e.map.push_back(d);
  }
  return true;
}

run_output parse_run_output(const std::string& text) {
  run_output r;
  std::istringstream in(text);
  std::string line;
  output_block* last = nullptr;
  while (std::getline(in, line)) {
    if (line.rfind("? ", 0) == 0) {
      output_block b;
      std::istringstream h(line.substr(2));
      // All four header numbers are required. From here on an early return keeps the blocks read
      // so far, with ok still false.
      if (!(h >> b.rows >> b.n >> b.q >> b.number)) return r;
      for (int i = 0; i < b.rows; ++i) {
        std::string row_line;
        std::vector<int> row;
        if (!std::getline(in, row_line) || !parse_row(row_line, b.n, row)) return r;
        b.entries.push_back(row);
      }
      r.blocks.push_back(b);
      // push_back may move the blocks, so the pointer is taken afresh after each one; later order
      // lines and generator sections attach to this block.
      last = &r.blocks.back();
    } else if (line.rfind(" |AUT|=  ", 0) == 0) {
      // The group line of the results file of items 1 and 2.
      if (last == nullptr) return r;
      // The prefix is 9 characters long. The order is kept as text up to the next blank, so its
      // size is not bounded by an integer type.
      std::istringstream g(line.substr(9));
      g >> last->order;
    } else if (line.rfind("G= ", 0) == 0) {
      if (last == nullptr) return r;
      std::istringstream g(line.substr(3));
      g >> last->order;
    } else if (line == " =============") {
      if (last == nullptr) return r;
      // Up to and including the closing " =============" at the end of a line.
      std::string section;
      while (std::getline(in, line)) {
        section += line + "\n";
        // The closing mark may follow other text on its line, hence the comparison of the last 14
        // characters. The opening line is not part of the section, the closing one is.
        if (line.size() >= 14 && line.compare(line.size() - 14, 14, " =============") == 0) break;
      }
      last->generators = section;
    } else if (line.find(" from input file  equivalent to ->> ") != std::string::npos) {
      equivalence_line e;
      if (!read_equivalence_line(in, line, e)) return r;
      r.equivalences.push_back(e);
    } else if (line.rfind("END; ", 0) == 0) {
      r.end_line = line;
    }
  }
  r.ok = true;
  return r;
}

run_frame parse_run_frame(const std::string& console) {
  run_frame f;
  static const std::regex start(R"(== Start: \d{4}-\d\d-\d\d \d\d:\d\d:\d\d\n)");
  static const std::regex end(R"(== End: \d{4}-\d\d-\d\d \d\d:\d\d:\d\d\n)");
  std::smatch s, e;
  if (!std::regex_search(console, s, start)) return f;
  // The end stamp is looked for after the start stamp, so one left by an earlier run in the same
  // console text is not taken.
  const std::string after = s.suffix().str();
  if (!std::regex_search(after, e, end)) return f;
  f.before_end = e.prefix().str();
  const std::string rest = e.suffix().str();
  f.elapsed_line = rest.substr(0, rest.find('\n'));
  static const std::regex count(R"((-?\d+)  ne=(\d+))");
  std::istringstream lines(f.before_end);
  for (std::string line; std::getline(lines, line);) {
    std::smatch m;
    if (!std::regex_match(line, m, count)) continue;
    // The first count line supplies the numbers; repeats merely raise count_lines.
    if (f.count_lines == 0) {
      f.blocks = std::stoi(m[1]);
      f.ne = std::stoi(m[2]);
    }
    ++f.count_lines;
  }
  f.ok = true;
  return f;
}

std::vector<std::pair<std::string, int>> group_order_lines(const std::string& text) {
  std::vector<std::pair<std::string, int>> lines;
  static const std::regex line(R"( \|AUT\|=  (\d+)   TRANS (\d) )");
  for (auto it = std::sregex_iterator(text.begin(), text.end(), line); it != std::sregex_iterator(); ++it)
    lines.push_back({(*it)[1].str(), std::stoi((*it)[2].str())});
  return lines;
}

std::string block_text(const std::vector<std::vector<int>>& rows, int q) {
  // The header has three numbers and no block number, so parse_run_output does not accept this
  // text. With q = 11 the row 10, 3 becomes "10,3,".
  std::string s = "? " + std::to_string(rows.size()) + " " +
                  std::to_string(rows.empty() ? 0 : rows[0].size()) + " " + std::to_string(q) +
                  "\n";
  for (const auto& row : rows) {
    for (int e : row) s += q <= 10 ? std::to_string(e) : std::to_string(e) + ",";
    s += "\n";
  }
  return s;
}

}  // namespace kodra_test
