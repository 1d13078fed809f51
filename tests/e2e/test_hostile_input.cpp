// Hostile and careless input through the built binary: sizes past every
// limit, exhausted memory, inputs that are no regular file, failed writes,
// outputs that are the input under another name, and a malformed block deep
// in a long file. Every case gives its console message and exit status, and
// no input file loses a byte.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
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
  uint64_t file_limit = 0;  // no file of the run may grow past it (a full disk), 0 for none
  bool launcher = false;    // through kodra-launcher, whose programs work in RES_DIR/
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

// Where the programs of the launcher work: the generation program's files
// (settings, N_K_D.Q, ...) in the current folder, the others in RES_DIR/.
const std::string hamming = "? 4 7 2\n1000011\n0100101\n0010110\n0001111\n";
const std::string e8 = "?4 8 2\n11110000\n00111100\n00001111\n01010101\n";

std::string repeated(const std::string& text, int times) {
  std::string all;
  for (int i = 0; i < times; ++i) all += text;
  return all;
}

void make_fifo(const std::string& path) { ASSERT_EQ(mkfifo(path.c_str(), 0600), 0) << path; }

// The files the generation run of the default settings ([8,3,2;5]) writes.
const char* const kGenFiles[] = {"8_3_2.5", "8_3_2.5h", "8_3_2.5inf"};

// No file of an incomplete generation run carries the run's last lines, and
// the console does not say how many codes were constructed.
void no_trailer_anywhere(const std::string& work) {
  for (const char* name : kGenFiles) {
    if (!std::filesystem::is_regular_file(work + "/../" + name)) continue;
    EXPECT_EQ(read_file(work + "/../" + name).find("Elapsed time"), std::string::npos) << name;
  }
}

// A random-code writer that failed left no file beside its input (the new
// file it wrote under a temporary name, a name beginning with '.').
void no_file_left_beside(const std::string& work) {
  for (const auto& e : std::filesystem::directory_iterator(work))
    EXPECT_NE(e.path().filename().string()[0], '.') << e.path();
}

// ---- Failed writes (a full disk, through a file-size limit, and files that
// cannot be created): one message naming the file, status 1, no line that
// looks like a complete run; a file a run cannot create before it begins:
// the message and no run ----
std::vector<hostile_case> failed_write_cases() {
  const std::string too_large = " failed: File too large\n";
  std::vector<hostile_case> c;
  // Equivalent matrices, each with its equivalence line (print option 41 of
  // the matrices menu): one store record, a results file that grows.
  c.push_back({.what = "the results file on a full disk",
               .setup = with_exam(repeated(one_matrix, 60)),
               .input = "4\n7\n12\n2\n10\n",
               .expect = {" Writing the file RES_DIR0/EXAM_r" + too_large},
               .absent = {"END; ALL NONEQU"}, .status = 1, .keep = {"EXAM"},
               .file_limit = 1024});
  c.push_back({.what = "an empty run's end line on a full disk",
               .setup = with_exam("no blocks here\n"),
               .input = "2\n10\n",
               .expect = {"END; ALL NONEQU 0\n", " Writing the file RES_DIR0/EXAM_r" + too_large},
               .absent = {"Elapsed EQU time"}, .status = 1, .keep = {"EXAM"}, .file_limit = 1});
  c.push_back({.what = "the store files on a full disk", .setup = with_exam(one_matrix),
               .input = "2\n10\n", .expect = {" Writing the file RES_DIR0/comp_file", too_large},
               .absent = {"END; ALL NONEQU"}, .status = 1, .keep = {"EXAM"}, .file_limit = 1});
  c.push_back({.what = "a random-code file on a full disk (item 6)", .setup = with_exam(one_matrix),
               .input = "6\n10 3 2 40\n10\n", .expect = {" Writing the file RES_DIR0/EXAM failed"},
               .absent = {"OK"}, .status = 1, .keep = {"EXAM"},
               .more = no_file_left_beside, .file_limit = 200});
  c.push_back({.what = "a random-code file on a full disk (item 7)", .setup = with_exam(one_matrix),
               .input = "7\n12 3 11 40\n10\n", .expect = {" Writing the file RES_DIR0/EXAM failed"},
               .absent = {"OK"}, .status = 1, .keep = {"EXAM"},
               .more = no_file_left_beside, .file_limit = 200});

  // The weights-and-distance program.
  const auto with_codes = [](const std::string& text) {
    return [text](const std::string& work) { write_file(work + "/EXAM", text); };
  };
  c.push_back({.what = "weights item 6 appending to EXAMr on a full disk",
               .setup = with_codes(repeated(hamming, 20)), .input = "2\n6\n11\n4\n",
               .expect = {" Writing the file RES_DIR/EXAMr"}, .status = 1, .keep = {"EXAM"},
               .file_limit = 500, .launcher = true});
  c.push_back({.what = "weights item 1 on a full disk", .setup = with_codes(repeated(hamming, 20)),
               .input = "2\n1\n11\n4\n", .expect = {" Writing the file RES_DIR/EXAM_r"},
               .status = 1, .keep = {"EXAM"}, .file_limit = 500, .launcher = true});
  c.push_back({.what = "weights item 10 on a full disk", .setup = with_codes(hamming),
               .input = "2\n10\n10 3 2 40\n11\n4\n",
               .expect = {" Writing the file RES_DIR/EXAM failed"}, .status = 1, .keep = {"EXAM"},
               .more = no_file_left_beside, .file_limit = 200, .launcher = true});

  // A generation run of the default settings, its files cut at several
  // sizes: the settings (212 bytes), level 1 (3 KB), the large level 3.
  const struct {
    uint64_t limit;
    const char* file;
  } cuts[] = {{150, "settings"}, {1000, "RES_DIR/sol.1"}, {3000, "RES_DIR/sol.1"},
              {10000, ""}, {100000, ""}};
  for (const auto& cut : cuts)
    c.push_back({.what = "a generation run on a full disk", .input = "3\n1\n9\n4\n",
                 .expect = {std::string(" Writing the file ") + cut.file},
                 .absent = {" Constructed codes", "==  Elapsed time"}, .status = 1,
                 .more = no_trailer_anywhere, .file_limit = cut.limit, .launcher = true});
  // Files that cannot be created (a link into a folder that does not exist):
  // item 6's EXAMr at its first block, the generation's header before its run.
  c.push_back({.what = "weights item 6's EXAMr cannot be created",
               .setup = [](const std::string& work) {
                 write_file(work + "/EXAM", repeated(hamming, 3));
                 symlink_to("no_such_folder/x", work + "/EXAMr");
               },
               .input = "2\n6\n11\n4\n",
               .expect = {" Writing the file RES_DIR/EXAMr failed: No such file or directory\n"},
               .absent = {"NUM 2"}, .status = 1, .keep = {"EXAM"}, .launcher = true});
  c.push_back({.what = "the generation's header cannot be created",
               .setup = [](const std::string& work) { symlink_to("no_such_folder/x", work + "/../8_3_2.5h"); },
               .input = "3\n1\n9\n4\n",
               .expect = {"\n File 8_3_2.5h cannot be opened (No such file or directory); nothing is "
                          "generated\n"},
               .absent = {" Constructed codes", "==  Elapsed time"}, .launcher = true});
  c.push_back({.what = "the isoduality check on a full disk",
               .setup = [](const std::string& work) { write_file(work + "/inp_iso.txt", repeated(e8, 30)); },
               .input = "3\n8\n4\n", .expect = {" Writing the file RES_DIR/out_iso.txt"},
               .status = 1, .keep = {"inp_iso.txt"}, .file_limit = 400, .launcher = true});
  return c;
}

// ---- Outputs that are no regular file: refused before they are opened,
// never a hang (a FIFO would block the open for ever). Before a run begins
// to write: the message and no run; a level file once the run is under way:
// the end of the run, status 1 ----
std::vector<hostile_case> not_regular_cases() {
  const std::string refused = " is not a regular file; nothing is written\n";
  std::vector<hostile_case> c;
  const auto fifo_at = [](const std::string& name, const std::string& exam) {
    return [name, exam](const std::string& work) {
      if (!exam.empty()) write_file(work + "/EXAM", exam);
      make_fifo(work + "/" + name);
    };
  };
  c.push_back({.what = "RES_DIR0/EXAM_r a FIFO", .setup = fifo_at("EXAM_r", one_matrix),
               .input = "2\n10\n", .expect = {" The file RES_DIR0/EXAM_r" + refused},
               .absent = {"END; ALL NONEQU"}, .keep = {"EXAM"}});
  for (const char* item : {"333", "111", "34"})
    c.push_back({.what = "item 88's output a FIFO", .setup = fifo_at("out", one_matrix),
                 .input = std::string("88\nout\n") + item + "\n10\n",
                 .expect = {" The file RES_DIR0/out" + refused}, .absent = {"ne="},
                 .keep = {"EXAM"}});
  c.push_back({.what = "item 6 writing over a FIFO", .setup = fifo_at("EXAM", ""),
               .input = "6\n10 3 2 4\n10\n", .expect = {" The file RES_DIR0/EXAM" + refused},
               .absent = {"OK"}});
  c.push_back({.what = "a store file a FIFO", .setup = fifo_at("comp_file3", one_matrix),
               .input = "2\n10\n",
               .expect = {"cannot open store file RES_DIR0/comp_file3: not a regular file\n"},
               .status = 1, .keep = {"EXAM"}});
  c.push_back({.what = "ERRORq.txt a FIFO",
               .setup = [](const std::string& work) {
                 write_file(work + "/EXAM", "? 1 2 2\n0x\n");
                 make_fifo(work + "/../ERRORq.txt");
               },
               .input = "2\n10\n", .expect = {"ERROR\n"}, .status = 1, .keep = {"EXAM"}});

  // The launcher's programs.
  const auto gen = [](const char* what, std::function<void(const std::string&)> setup,
                      std::vector<std::string> expect, int status) {
    return hostile_case{.what = what, .setup = setup, .input = "3\n1\n9\n4\n", .expect = expect,
                        .absent = {" Constructed codes", "==  Elapsed time"}, .status = status,
                        .more = no_trailer_anywhere, .launcher = true};
  };
  for (const char* name : {"sol.1", "real_sol.1", "sol.2", "real_sol.3"}) {
    c.push_back(gen("a level file a FIFO", fifo_at(name, ""),
                    {std::string(" Writing the file RES_DIR/") + name + " failed: not a regular file\n"}, 1));
    c.push_back(gen("a level file a folder",
                    [name](const std::string& work) { std::filesystem::create_directory(work + "/" + name); },
                    {std::string(" Writing the file RES_DIR/") + name + " failed: not a regular file\n"}, 1));
  }
  for (const char* name : kGenFiles)
    c.push_back(gen("a file of the run a FIFO",
                    [name](const std::string& work) { make_fifo(work + "/../" + name); },
                    {std::string(" The file ") + name + refused}, 0));
  c.push_back(gen("the generation's store file a FIFO", fifo_at("comp_file", ""),
                  {"cannot open store file RES_DIR/comp_file: not a regular file\n"}, 1));
  const auto with_codes = [](const std::string& name) {
    return [name](const std::string& work) {
      write_file(work + "/EXAM", hamming);
      make_fifo(work + "/" + name);
    };
  };
  c.push_back({.what = "weights item 1's output a FIFO", .setup = with_codes("EXAM_r"),
               .input = "2\n1\n11\n4\n", .expect = {" The file RES_DIR/EXAM_r" + refused},
               .keep = {"EXAM"}, .launcher = true});
  c.push_back({.what = "weights item 6's EXAMr a FIFO", .setup = with_codes("EXAMr"),
               .input = "2\n6\n11\n4\n", .expect = {" The file RES_DIR/EXAMr" + refused},
               .absent = {"NUM 1"}, .keep = {"EXAM"}, .launcher = true});
  c.push_back({.what = "weights item 10 writing over a FIFO", .setup = fifo_at("EXAM", ""),
               .input = "2\n10\n10 3 2 4\n11\n4\n", .expect = {" The file RES_DIR/EXAM" + refused},
               .launcher = true});
  c.push_back({.what = "out_iso.txt a FIFO",
               .setup = [](const std::string& work) {
                 write_file(work + "/inp_iso.txt", e8);
                 make_fifo(work + "/out_iso.txt");
               },
               .input = "3\n8\n4\n", .expect = {" The file RES_DIR/out_iso.txt" + refused},
               .keep = {"inp_iso.txt"}, .launcher = true});
  c.push_back({.what = "the settings file a FIFO",
               .setup = [](const std::string& work) { make_fifo(work + "/../settings"); },
               .input = "3\n9\n4\n",
               .expect = {" The file settings is not a regular readable file; the defaults are used\n"
                          " The file settings is kept as settings.bad\n"},
               .more = [](const std::string& work) {
                 EXPECT_TRUE(std::filesystem::is_fifo(work + "/../settings.bad"));
                 EXPECT_TRUE(std::filesystem::is_regular_file(work + "/../settings"));
               },
               .launcher = true});
  return c;
}

// ---- Outputs that are an input or a store file under another name, and a
// settings file that is not accepted: refused, every input keeps its bytes ----
std::vector<hostile_case> same_file_cases() {
  std::vector<hostile_case> c;
  const std::string store_file = " is the store file RES_DIR0/comp_file";
  for (const char* item : {"333", "111", "34"}) {
    c.push_back({.what = "item 88 naming a store file", .setup = with_exam(one_matrix),
                 .input = std::string("88\ncomp_file0\n") + item + "\n10\n",
                 .expect = {" The file RES_DIR0/comp_file0" + store_file + "0; nothing is written\n"},
                 .absent = {"ne="}, .keep = {"EXAM"}});
    c.push_back({.what = "item 88 naming the input", .setup = with_exam(one_matrix),
                 .input = std::string("88\nEXAM\n") + item + "\n10\n",
                 .expect = {" The file RES_DIR0/EXAM is the input file RES_DIR0/EXAM; nothing is written\n"},
                 .absent = {"ne="}, .keep = {"EXAM"}});
  }
  c.push_back({.what = "the results file a link to a store file",
               .setup = [](const std::string& work) {
                 write_file(work + "/in", one_matrix);
                 symlink_to("comp_file5", work + "/in_r");
               },
               .input = "5\nin\n\n2\n10\n",
               .expect = {" The file RES_DIR0/in_r" + store_file + "5; nothing is written\n"},
               .absent = {"END; ALL NONEQU"}, .keep = {"in"}});

  const auto iso = [](const char* what, std::function<void(const std::string&)> links,
                      const std::string& message) {
    return hostile_case{.what = what,
                        .setup = [links](const std::string& work) {
                          write_file(work + "/inp_iso.txt", e8);
                          write_file(work + "/comp_file", "");
                          links(work);
                        },
                        .input = "3\n8\n4\n", .expect = {message}, .keep = {"inp_iso.txt"},
                        .launcher = true};
  };
  c.push_back(iso("out_iso.txt a link to inp_iso.txt",
                  [](const std::string& work) { symlink_to("inp_iso.txt", work + "/out_iso.txt"); },
                  " The file RES_DIR/out_iso.txt is the input file RES_DIR/inp_iso.txt; nothing is written\n"));
  c.push_back(iso("the store file a link to inp_iso.txt",
                  [](const std::string& work) {
                    std::filesystem::remove(work + "/comp_file");
                    symlink_to("inp_iso.txt", work + "/comp_file");
                  },
                  " The file RES_DIR/comp_file is the input file RES_DIR/inp_iso.txt; nothing is written\n"));
  c.push_back(iso("out_iso.txt a link to the store file",
                  [](const std::string& work) { symlink_to("comp_file", work + "/out_iso.txt"); },
                  " The file RES_DIR/out_iso.txt is the store file RES_DIR/comp_file; nothing is written\n"));
  c.push_back({.what = "the generation's output a link to its store file",
               .setup = [](const std::string& work) {
                 write_file(work + "/comp_file", "");
                 symlink_to("RES_DIR/comp_file", work + "/../8_3_2.5");
               },
               .input = "3\n1\n9\n4\n",
               .expect = {" The file 8_3_2.5 is the store file RES_DIR/comp_file; nothing is written\n"},
               .absent = {" Constructed codes"}, .launcher = true});

  c.push_back({.what = "weights item 12's RES a link to its input EXAM",
               .setup = [](const std::string& work) {
                 write_file(work + "/../EXAM", "? 3 6 3\n100120\n010012\n001201\n");
                 symlink_to("EXAM", work + "/../RES");
               },
               .input = "2\n12\n11\n4\n",
               .expect = {" The file RES is the input file EXAM; nothing is written\n"},
               .keep = {"../EXAM"}, .launcher = true});

  // Settings files that are not accepted are kept, never written over.
  const auto settings_file = [](const std::string& text) {
    return [text](const std::string& work) { write_file(work + "/../settings", text); };
  };
  const std::string w_div_max =
      "8  N\n3  K\n2  D\n5  Q\n2147483647  W div\n0  ORT\n0  DD\n0  LEVof PARALEL\n0  BF\n0  LevBF\n"
      "0   WEIGHT 1\n1   WEIGHT 2\n1   WEIGHT 3\n1   WEIGHT 4\n1   WEIGHT 5\n1   WEIGHT 6\n"
      "1   WEIGHT 7\n1   WEIGHT 8\n320   PROPORTIONAL2\n320   PROPORTIONAL3\n";
  c.push_back({.what = "a settings file with W div 2147483647", .setup = settings_file(w_div_max),
               .input = "3\n1\n9\n4\n",
               .expect = {"values out of range", "the defaults are used\n"
                          " The file settings is kept as settings.bad\n", " Constructed codes: "},
               .more = [w_div_max](const std::string& work) {
                 EXPECT_EQ(read_file(work + "/../settings.bad"), w_div_max);
               },
               .launcher = true});
  c.push_back({.what = "the settings file a link to RES_DIR/EXAM",
               .setup = [](const std::string& work) {
                 write_file(work + "/EXAM", hamming);
                 symlink_to("RES_DIR/EXAM", work + "/../settings");
               },
               .input = "3\n1\n9\n4\n",
               .expect = {"values out of range", " The file settings is kept as settings.bad\n"},
               .keep = {"EXAM"},
               .more = [](const std::string& work) {
                 EXPECT_TRUE(std::filesystem::is_symlink(work + "/../settings.bad"));
                 EXPECT_FALSE(std::filesystem::is_symlink(work + "/../settings"));
               },
               .launcher = true});
  return c;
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

  for (auto& more_cases : {failed_write_cases(), not_regular_cases(), same_file_cases()})
    c.insert(c.end(), more_cases.begin(), more_cases.end());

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
    if (kAddressSanitizer && t.only_with_limit) {
      std::printf("Not run under the sanitizer (it needs an address-space limit): %s\n", t.what);
      continue;
    }
    const temp_dir dir;
    const std::string work = dir.path + (t.launcher ? "/RES_DIR" : "/RES_DIR0");
    std::filesystem::create_directory(work);
    if (t.setup) t.setup(work);
    std::vector<std::pair<std::string, std::pair<uint64_t, uint64_t>>> before;
    for (const std::string& name : t.keep) before.push_back({name, fingerprint(work + "/" + name)});

    const uint64_t limit = kAddressSanitizer ? 0 : t.memory;
    const char* program = t.launcher ? KODRA_LAUNCHER_BIN : KODRA_BIN;
    // A run that blocks on a FIFO fails by this timeout instead of hanging.
    const run_result r = run_binary_bounded(program, dir.path, t.input, limit, t.file_limit, 120);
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

    // A FIFO in place of the report is left alone (reading it would block).
    const std::string report_path = dir.path + "/ERRORq.txt";
    const bool report_fifo = std::filesystem::is_fifo(report_path);
    const std::string report = report_fifo ? "" : read_file(report_path);
    if (report_fifo) {
    } else if (t.report) {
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
