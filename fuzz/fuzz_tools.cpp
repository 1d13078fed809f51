// The readers of the result-collection tools on arbitrary files.
//
// The first byte chooses the tool; the remaining bytes, cut at every byte
// 0xFF into at most three parts, are the files it reads:
//   - merge_run_dirs over the parts p0/f, p1/f, ...: the merged file and its
//     "inf" file must be exactly what the merge rules give for those bytes
//     (every line of part 0; the header lines of a later part that begin with
//     ?2, ?3 or ?4 dropped; the lines whose sixth character is E also in the
//     "inf" file; the count lines after every part and at the end);
//   - merge_run_tables over the same parts: it must complete;
//   - split_matrix_file on the file s (all bytes, no cut): every block of s
//     that the reader takes -- up to the first malformed one, whose report
//     ends the program with status 1 -- must be found, in order, in the part
//     file of its size, read back equal, and the summary must count them.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "core/init.h"
#include "core/text_format.h"
#include "support/fuzz_support.h"
#include "tools/collect.h"

namespace kodra::fuzz {
namespace {

std::vector<std::string> cut_parts(const uint8_t* data, std::size_t size) {
  std::vector<std::string> parts(1);
  for (std::size_t i = 0; i < size; ++i) {
    if (data[i] == 0xFF && parts.size() < 3)
      parts.emplace_back();
    else
      parts.back().push_back(static_cast<char>(data[i]));
  }
  return parts;
}

void write_parts(const std::vector<std::string>& parts) {
  for (std::size_t i = 0; i < parts.size(); ++i) {
    const std::string dir = "p" + std::to_string(i);
    std::filesystem::create_directory(dir);
    write_whole_file(dir + "/f", parts[i]);
  }
}

// Lines with their line ends (the last one may have none).
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::string line;
  for (char ch : text) {
    line.push_back(ch);
    if (ch == '\n') {
      lines.push_back(line);
      line.clear();
    }
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

void check_merge_dirs(const std::vector<std::string>& parts) {
  std::string all, inf;
  int total = 0;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    int count = 0;
    for (const std::string& line : lines_of(parts[i])) {
      if (line[0] != '?') {
        all += line;
      } else if (i == 0 || line.size() < 2 || (line[1] != '2' && line[1] != '3' && line[1] != '4')) {
        all += line;
        ++count;
      }
      if (line.size() > 5 && line[5] == 'E') inf += line;
    }
    const std::string pr = "PR    " + std::to_string(i) + "   NUMSTRUCT - " + std::to_string(count) + "  \n";
    all += pr;
    inf += pr;
    total += count;
  }
  const std::string end = "\n  NUMSTRUCTALL  " + std::to_string(total) + "  \n";
  all += end;
  inf += end;
  int result = 0;
  const int status = run_to_end([&] { result = merge_run_dirs("p", "f", static_cast<int>(parts.size())); });
  if (status != -1 || result != 1) finding("merge_run_dirs did not complete");
  if (read_whole_file("allf") != all) finding("merge_run_dirs wrote another merged file");
  if (read_whole_file("allfinf") != inf) finding("merge_run_dirs wrote another inf file");
}

void check_merge_tables(const std::vector<std::string>& parts) {
  int result = 0;
  const int status = run_to_end([&] { result = merge_run_tables("p", "f", static_cast<int>(parts.size())); });
  if (status != -1 || result != 1) finding("merge_run_tables did not complete");
}

struct block {
  int32_t m, n, q;
  std::vector<uint8_t> entries;
  bool operator==(const block&) const = default;
};

// The blocks the reader takes from `text`, up to the first malformed one.
std::vector<block> blocks_of(const std::string& text, bool& complete) {
  std::vector<block> out;
  std::FILE* f = open_text(text);
  block_reader in{f};
  qmat c;
  const int status = run_to_end([&] {
    while (read_next_qmat(in, c)) out.push_back(block{c.m, c.n, c.q, entries_of(c)});
  });
  std::fclose(f);
  if (status != -1 && status != 1) finding("the reader ended the program with status " + std::to_string(status));
  complete = status == -1;
  return out;
}

void check_split(const uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  write_whole_file("s", text);
  bool complete = false;
  const std::vector<block> blocks = blocks_of(text, complete);
  track_streams(true);
  const int status = run_to_end([] { split_matrix_file("s"); });
  track_streams(false);
  close_tracked_streams();
  if (status != -1 && status != 1) finding("split_matrix_file ended with status " + std::to_string(status));
  if ((status == -1) != complete) finding("split_matrix_file and the reader disagree on the file");

  std::map<std::pair<int, int>, std::vector<block>> by_size;
  for (const block& b : blocks)
    if (b.n >= 1 && b.n < 149 && b.m >= 1 && b.m < 50) by_size[{b.n, b.m}].push_back(b);
  std::string summary;
  for (const auto& [size_key, want] : by_size) {
    const std::string name = std::to_string(size_key.first) + "_" + std::to_string(size_key.second) + ".rrr";
    bool read_all = false;
    const std::vector<block> got = blocks_of(read_whole_file(name), read_all);
    if (!read_all || got != want) finding("the part file " + name + " does not hold its blocks");
  }
  if (complete) {
    std::map<int, int> per_rows;
    for (const auto& [size_key, want] : by_size) {
      summary += " " + std::to_string(size_key.first) + "      " + std::to_string(size_key.second) +
                 "       " + std::to_string(want.size()) + "  \n";
      per_rows[size_key.second] += static_cast<int>(want.size());
    }
    for (const auto& [m, count] : per_rows)
      summary += " 149      " + std::to_string(m) + "       " + std::to_string(count) + "  \n";
    if (read_whole_file("sALL") != summary) finding("split_matrix_file wrote another summary");
  }
}

}  // namespace
}  // namespace kodra::fuzz

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  kodra::fuzz::enter_private_dir("tools", argc, argv);
  kodra::init_globals();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  using namespace kodra::fuzz;
  if (size == 0) return -1;
  clear_private_dir({"p0", "p1", "p2"});
  const uint8_t which = data[0] % 3;
  ++data;
  --size;
  if (which == 2) {
    check_split(data, size);
  } else {
    const std::vector<std::string> parts = cut_parts(data, size);
    write_parts(parts);
    if (which == 0)
      check_merge_dirs(parts);
    else
      check_merge_tables(parts);
  }
  return 0;
}
