// Readers of what the hidden file-to-file runs write: the blocks with their
// group-order lines, the generator lists, the equivalence lines, and the
// console frame of a run.
#pragma once

#include <istream>
#include <string>
#include <utility>
#include <vector>

namespace kodra_test {

struct output_block {
  int rows = 0, n = 0, q = 0, number = 0;
  std::vector<std::vector<int>> entries;  // rows x n, element numbers
  std::string order;  // the text after "G= " (or " |AUT|=  " in a results file); empty when none
  std::string generators;  // the " =============" section after it, if any
};

struct equivalence_line {
  int input = 0, output = 0, tr = -1;
  std::vector<int> map;  // map[c - 1]: the stored coordinate of coordinate c
};

struct run_output {
  std::vector<output_block> blocks;
  std::vector<equivalence_line> equivalences;
  std::string end_line;  // "END; ..." when the file has one
  bool ok = false;       // false when a block or line did not parse
};

// `line` is an equivalence line "\n I from input file  equivalent to ->> J
// from output file TR -t" just read from `in`; reads its " PERM COL" line
// and the pairs " c -> d ;" (c = 1, 2, ... in order). False when malformed.
bool read_equivalence_line(std::istream& in, const std::string& line, equivalence_line& e);

// Parses a file of blocks "? rows n q number ..." (rows in digit or comma
// form) each optionally followed by "G= <order> " (or the results file's
// " |AUT|=  <order>" line) and a generator section, equivalence lines and
// an end line.
run_output parse_run_output(const std::string& text);

// The console lines of one file-to-file run inside `console`: the first
// start stamp, the count line "<blocks>  ne=<count>" after it (the first one
// when printed twice), whether the end stamp follows, and the line after the
// end stamp (the elapsed line). ok is false when the stamps are missing or
// malformed.
struct run_frame {
  int blocks = -1, ne = -1;
  int count_lines = 0;
  std::string elapsed_line;
  std::string before_end;  // the console text between the start stamp and the end stamp
  bool ok = false;
};
run_frame parse_run_frame(const std::string& console);

// The group lines " |AUT|=  <order>   TRANS <t> " of a results file of the
// codes run, in order: (order, t).
std::vector<std::pair<std::string, int>> group_order_lines(const std::string& text);

// Text of a block "? m n q\n" with the rows in digit form (q <= 10) or comma
// form.
std::string block_text(const std::vector<std::vector<int>>& rows, int q);

}  // namespace kodra_test
