// Hostile and careless input through the built binary: sizes past every
// limit, exhausted memory, inputs that are no regular file, failed writes,
// outputs that are the input under another name, and a malformed block deep
// in a long file. Every case gives its console message and exit status, and
// no input file loses a byte.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "support/run_binary.h"

namespace kodra {
namespace {

// An address-space limit cannot be tested under the sanitizer.
constexpr bool kSanitized = kAddressSanitizer;

constexpr uint64_t kMiB = uint64_t{1} << 20;

// Size and FNV-1a hash of a file's bytes, read in pieces (the sparse inputs
// below are hundreds of megabytes).
std::pair<uint64_t, uint64_t> fingerprint(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  uint64_t hash = 14695981039346656037ull;
  uint64_t size = 0;
  std::vector<char> piece(1 << 20);
  while (in) {
    in.read(piece.data(), static_cast<std::streamsize>(piece.size()));
    const std::streamsize got = in.gcount();
    for (std::streamsize i = 0; i < got; ++i) {
      hash ^= static_cast<unsigned char>(piece[static_cast<std::size_t>(i)]);
      hash *= 1099511628211ull;
    }
    size += static_cast<uint64_t>(got);
  }
  return {size, hash};
}

// Writes `parts` in order, each text followed by a hole of its given size
// (the hole reads as that many NUL characters and costs no disk).
void write_sparse(const std::string& path,
                  const std::vector<std::pair<std::string, uint64_t>>& parts) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  for (const auto& [text, hole] : parts) {
    out << text;
    if (hole > 0) out.seekp(static_cast<std::streamoff>(hole), std::ios::cur);
  }
}

void symlink_to(const std::string& target, const std::string& link) {
  std::filesystem::create_symlink(target, link);
}

struct hostile_case {
  const char* what;
  // Prepares the folder RES_DIR0/ (created already, passed as its path).
  std::function<void(const std::string& work)> setup = nullptr;
  std::string input = "";
  std::vector<std::string> expect = {};  // console texts, in this order
  std::vector<std::string> absent = {};  // console texts that must not appear
  int status = 0;
  std::vector<std::string> keep = {};  // input files in RES_DIR0/ that must keep every byte
  uint64_t memory = 0;            // address-space limit of the run, 0 for none
  bool only_with_limit = false;   // says nothing without its limit
  const char* report = nullptr;   // regex of ERRORq.txt's condition; null: no report
  std::function<void(const std::string& work)> more = nullptr;  // further checks
};

const std::string one_matrix = "? 1 1 2\n1\n";

std::function<void(const std::string&)> with_exam(const std::string& text) {
  return [text](const std::string& work) { write_file(work + "/EXAM", text); };
}

int count(const std::string& text, const std::string& what) {
  int n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
    ++n;
  return n;
}

std::vector<hostile_case> cases() {
  const std::string size_refused = " no file written\n";
  const std::string label(60, 'L');
  std::vector<hostile_case> c;

  // ---- Sizes past the limits: refused before the file is opened ----
  c.push_back({"item 7 with 2147483647 1 2 1", with_exam(one_matrix), "7\n2147483647 1 2 1\n10\n",
               {" Invalid sizes: a 1 x 2147483647 matrix has more than 1073741824 entries and "
                "could not be read back;" + size_refused},
               {"OK"}, 0, {"EXAM"}});
  c.push_back({"item 7 with 100000 100000 2 1", with_exam(one_matrix), "7\n100000 100000 2 1\n10\n",
               {" Invalid sizes: a 100000 x 100000 matrix has more than 1073741824 entries"},
               {"OK"}, 0, {"EXAM"}});
  c.push_back({"item 6 with 10 3 2 2147483647", with_exam(one_matrix), "6\n10 3 2 2147483647\n10\n",
               {" Invalid sizes: 2147483647 matrices of 3 x 10 would pass 1024 MB;" + size_refused},
               {"OK"}, 0, {"EXAM"}});
  c.push_back({"item 6 with 2147483647 1 2 1", with_exam(one_matrix), "6\n2147483647 1 2 1\n10\n",
               {" Invalid sizes: a 1 x 2147483647 matrix has more than"}, {"OK"}, 0, {"EXAM"}});

  // ---- Exhausted memory: the assertion report, never an abort ----
  c.push_back({"item 11 with 100000000 slots, then item 2, in 512 MB", with_exam(one_matrix),
               "11\n100000000\n2\n10\n", {" Enter new size of hash table ", "ERROR"},
               {"END; ALL NONEQU"}, 1, {"EXAM"}, 512 * kMiB, true, "(NULL==r|c\\.a==NULL)"});
  c.push_back(
      {"a 96 MB label and 96 MB row tails, read in 160 MB",
       [label](const std::string& work) {
         write_sparse(work + "/EXAM", {{"? 1 2 2 " + label, 96 * kMiB},
                                       {"\n01", 96 * kMiB},
                                       {"\n? 1 2 2\n1,0,", 1 * kMiB},
                                       {"\n", 0}});
       },
       "2\n10\n", {"END; ALL NONEQU 1\n"}, {"ERROR"}, 0, {"EXAM"}, 160 * kMiB, false, nullptr,
       [label](const std::string& work) {
         // The label keeps its first 55 characters (the blank after q and
         // 54 of the text); the NUL characters after them were dropped.
         const std::string results = read_file(work + "/EXAM_r");
         EXPECT_NE(results.find("\n? 1 2 2 1  " + label.substr(0, 54) + "   \n01\n"),
                   std::string::npos)
             << results.substr(0, 200);
         EXPECT_NE(results.find(" 2 from input file  equivalent to ->> 1 from output file"),
                   std::string::npos);
       }});

  // A header that promises far more than the file holds costs no memory:
  // the rows are checked as they come, so the fault of the first row is
  // named (before, two row buffers of 2^30 bytes were taken first and the
  // run ended as out of memory).
  c.push_back({"a 22-byte file whose header promises 1 x 1073741824 entries, read in 256 MB",
               with_exam("? 1 1073741824 2\n0101\n"), "2\n10\n",
               {" Matrix block 1 at line 1: row 1 has 4 characters, fewer than 1073741824\n",
                "ERROR"},
               {"END; ALL NONEQU"}, 1, {"EXAM"}, 256 * kMiB, true,
               "!\\(\\(48<=ch\\[i\\]\\)&&\\(48\\+q-1>=ch\\[i\\]\\)\\)"});

  // ---- Inputs that are no regular readable file ----
  const std::string missing_exam = "File with name RES_DIR0/EXAM do not exist";
  c.push_back({"RES_DIR0/EXAM is a folder",
               [](const std::string& work) { std::filesystem::create_directory(work + "/EXAM"); },
               "2\nx\n10\n", {missing_exam}, {"END; ALL NONEQU"}, 0, {}});
  c.push_back({"RES_DIR0/EXAM is a FIFO",
               [](const std::string& work) { ASSERT_EQ(mkfifo((work + "/EXAM").c_str(), 0600), 0); },
               "2\nx\n10\n", {missing_exam}, {"END; ALL NONEQU"}, 0, {}});
  c.push_back({"item 5 with .", with_exam(one_matrix), "5\n.\n\n2\nx\n10\n",
               {"File with name RES_DIR0/. do not exist"}, {"END; ALL NONEQU"}, 0, {"EXAM"}});
  c.push_back({"item 5 with a folder name",
               [](const std::string& work) { std::filesystem::create_directory(work + "/sub"); },
               "5\nsub\n\n2\nx\n10\n", {"File with name RES_DIR0/sub do not exist"},
               {"END; ALL NONEQU"}, 0, {}});

  // ---- Failed writes: one message naming the file, status 1 ----
  c.push_back({"the results file on a full disk (EXAM_r -> /dev/full)",
               [](const std::string& work) {
                 write_file(work + "/EXAM", one_matrix + one_matrix);
                 symlink_to("/dev/full", work + "/EXAM_r");
               },
               "2\n10\n", {" Writing the file RES_DIR0/EXAM_r failed: No space left on device\n"},
               {"END; ALL NONEQU"}, 1, {"EXAM"}});
  c.push_back({"an empty run's end line on a full disk",
               [](const std::string& work) {
                 write_file(work + "/EXAM", "no blocks here\n");
                 symlink_to("/dev/full", work + "/EXAM_r");
               },
               "2\n10\n",
               {"END; ALL NONEQU 0\n",
                " Writing the file RES_DIR0/EXAM_r failed: No space left on device\n"},
               {"Elapsed EQU time"}, 1, {"EXAM"}});
  c.push_back({"the store files on a full disk",
               [](const std::string& work) {
                 write_file(work + "/EXAM", one_matrix);
                 for (int i = 0; i <= 10; ++i)
                   symlink_to("/dev/full", work + "/comp_file" + std::to_string(i));
               },
               "2\n10\n", {" Writing the file RES_DIR0/comp_file", " failed: No space left on device\n"},
               {"END; ALL NONEQU"}, 1, {"EXAM"}});
  c.push_back({"a random-code file on a full disk (item 6, EXAM -> /dev/full)",
               [](const std::string& work) { symlink_to("/dev/full", work + "/EXAM"); },
               "6\n10 3 2 4\n10\n",
               {" Writing the file RES_DIR0/EXAM failed: No space left on device\n"}, {"OK"}, 1,
               {}});

  // ---- Outputs that are the input under another name ----
  c.push_back({"RES_DIR0/comp_file0 a symlink to EXAM",
               [](const std::string& work) {
                 write_file(work + "/EXAM", one_matrix);
                 symlink_to("EXAM", work + "/comp_file0");
               },
               "10\n",
               {" The file RES_DIR0/comp_file0 is the input file RES_DIR0/EXAM; nothing is "
                "written\n"},
               {"Choose"}, 1, {"EXAM"}});
  c.push_back({"RES_DIR0/comp_file4 a hard link of EXAM",
               [](const std::string& work) {
                 write_file(work + "/EXAM", one_matrix);
                 std::filesystem::create_hard_link(work + "/EXAM", work + "/comp_file4");
               },
               "10\n", {" The file RES_DIR0/comp_file4 is the input file RES_DIR0/EXAM;"},
               {"Choose"}, 1, {"EXAM"}});
  c.push_back({"item 5 with an input whose _r name links back to it",
               [](const std::string& work) {
                 write_file(work + "/in", "? 1 1 2\n0\n");
                 symlink_to("in", work + "/in_r");
               },
               "5\nin\n\n2\n10\n",
               {" The file RES_DIR0/in_r is the input file RES_DIR0/in; nothing is written\n"},
               {"END; ALL NONEQU"}, 0, {"in"}});
  c.push_back({"item 5 with a store file's name",
               [](const std::string& work) { write_file(work + "/EXAM", one_matrix); },
               "5\ncomp_file2\n2\n10\n",
               {" The file RES_DIR0/comp_file2 is the input file RES_DIR0/comp_file2;"},
               {"END; ALL NONEQU"}, 0, {"EXAM"}});

  // ---- A malformed block deep in a file is named by ordinal and line ----
  std::string long_file;
  for (int i = 1; i < 17000; ++i) long_file += one_matrix;
  long_file += "a line between blocks\n? 2 3 2 bad\n011\n0 1\n";
  c.push_back({"a malformed row in block 17000", with_exam(long_file), "2\n10\n",
               {" Matrix block 17000 at line 34000: row 2 holds a character that is not a digit "
                "below 2\nERROR\n"},
               {"END; ALL NONEQU"}, 1, {"EXAM"}, 0, false,
               "!\\(\\(48<=ch\\[i\\]\\)&&\\(48\\+q-1>=ch\\[i\\]\\)\\)"});
  return c;
}

TEST(HostileInput, EveryCaseGivesItsMessageAndStatusAndKeepsItsInputs) {
  for (const hostile_case& t : cases()) {
    SCOPED_TRACE(t.what);
    if (kSanitized && t.only_with_limit) {
      std::printf("Not run under the sanitizer (it needs an address-space limit): %s\n", t.what);
      continue;
    }
    const temp_dir dir;
    const std::string work = dir.path + "/RES_DIR0";
    std::filesystem::create_directory(work);
    t.setup(work);
    std::vector<std::pair<std::string, std::pair<uint64_t, uint64_t>>> before;
    for (const std::string& name : t.keep) before.push_back({name, fingerprint(work + "/" + name)});

    const uint64_t limit = kSanitized ? 0 : t.memory;
    const run_result r = limit ? run_binary_limited(KODRA_BIN, dir.path, t.input, limit, 120)
                               : run_binary(KODRA_BIN, dir.path, t.input, 120);
    EXPECT_FALSE(r.timed_out);
    if (r.timed_out) continue;
    EXPECT_EQ(r.status, t.status) << r.out.substr(r.out.size() > 2000 ? r.out.size() - 2000 : 0)
                                  << r.err;
    std::size_t at = 0;
    for (const std::string& text : t.expect) {
      const std::size_t found = r.out.find(text, at);
      EXPECT_NE(found, std::string::npos) << "missing in order: " << text;
      if (found != std::string::npos) at = found + text.size();
    }
    for (const std::string& text : t.absent) EXPECT_EQ(count(r.out, text), 0) << text;
    // One message per failed write.
    EXPECT_LE(count(r.out, " Writing the file "), 1);

    const std::string report = read_file(dir.path + "/ERRORq.txt");
    if (t.report) {
      const std::regex line(std::string("kodra file cons_str: line [0-9]+: assertion failed: \\(") +
                            t.report + "\\)\n");
      EXPECT_TRUE(std::regex_match(report, line)) << report;
    } else {
      EXPECT_FALSE(file_exists(dir.path + "/ERRORq.txt")) << report;
    }
    for (const auto& [name, print] : before)
      EXPECT_EQ(fingerprint(work + "/" + name), print) << name << " lost bytes";
    if (t.more) t.more(work);
  }
}

}  // namespace
}  // namespace kodra
