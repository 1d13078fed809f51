// The programs' outputs under hostile conditions: names that are folders,
// FIFOs, devices or links, writes that fail, and settings files whose values
// are drawn over the whole int range.
//
// The input: byte 0 chooses the program (0 the equivalence menu, 1 the
// weights-and-distance menu, 2 the generation menu, 3 the generation menu
// with a settings file of drawn values, below); byte 1 seeds the traps: each
// output name of the program's list (kTraps) is, by the draws, left alone or
// replaced by a folder, a FIFO, a link to one of the names its entry allows
// (an input, a store file, another level file), a link to /dev/null or a
// link to no file; byte 2 sets a budget of bytes after which every write to
// a file fails with ENOSPC (support/fuzz_support.h), or none. In mode 3 the
// next kSettingsBytes bytes give the values of the settings file. The rest is
// the whole standard input, as in fuzz_console (support/console_harness.h
// for the folder and the bounds).
//
// Properties, whatever the input: the program ends (libFuzzer's time limit:
// no open may block on a FIFO) with status 0 or 1; every write that failed
// is reported, status 1 and the console naming its file (or the file it was
// to replace); no input of the program changes, but by a random-code writer
// that completed; and a settings file of drawn values is accepted exactly
// when every value lies in its range (checked here from the values), a
// refused one being kept byte for byte as settings.bad.
#include <climits>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "support/console_harness.h"
#include "support/fuzz_support.h"

namespace kodra {
extern std::string reported_write_failure;  // core/checked_write.cpp, fuzzing build
}

namespace kodra::fuzz {
namespace {

struct trap_name {
  const char* path;                   // relative to the private folder
  std::vector<const char*> targets;  // what a link there may name
};

// The output names of each program, and the files a link there may name:
// the program's input where the output must never be it (an output that is
// a link to another file is written through, as the user asked), a store
// file, another output. EXAM_r is the results file while EXAM is the input;
// x is the name item 5 may give the input, which the random-code items then
// replace; out is the name item 88 may give the file runs' output.
const std::vector<trap_name> kEquivalenceTraps = {
    {"RES_DIR0/EXAM_r", {"RES_DIR0/EXAM", "RES_DIR0/comp_file2"}},
    {"RES_DIR0/out", {"RES_DIR0/comp_file0", "RES_DIR0/EXAM_r"}},
    {"RES_DIR0/x", {"RES_DIR0/EXAM"}},
    {"RES_DIR0/x_r", {"RES_DIR0/comp_file5"}},
    {"RES_DIR0/comp_file7", {"RES_DIR0/EXAM"}},
    {"ERRORq.txt", {}},
};
const std::vector<trap_name> kWeightsTraps = {
    {"RES_DIR/EXAM_r", {"RES_DIR/EXAM"}},
    {"RES_DIR/EXAMr", {"RES_DIR/EXAM"}},
    // Item 12's files (it reads EXAM of the current folder, which no input
    // has): folders, FIFOs and devices only.
    {"RES", {}},
    {"RES1", {}},
    {"ERRORq.txt", {}},
};
const std::vector<trap_name> kGenerationTraps = {
    {"settings", {"RES_DIR/EXAM", "RES_DIR/inp_iso.txt"}},
    {"RES_DIR/sol.1", {"RES_DIR/comp_file", "RES_DIR/real_sol.1"}},
    {"RES_DIR/real_sol.1", {"RES_DIR/sol.1", "RES_DIR/comp_file"}},
    {"RES_DIR/sol.2", {"RES_DIR/comp_file", "RES_DIR/real_sol.1"}},
    {"RES_DIR/real_sol.2", {"RES_DIR/sol.2"}},
    {"RES_DIR/sol.3", {"RES_DIR/comp_file"}},
    {"RES_DIR/comp_file", {"RES_DIR/inp_iso.txt"}},
    {"8_3_2.5", {"RES_DIR/comp_file", "8_3_2.5h"}},
    {"8_3_2.5h", {"RES_DIR/comp_file"}},
    {"8_3_2.5inf", {"8_3_2.5"}},
    {"RES_DIR/out_iso.txt", {"RES_DIR/inp_iso.txt", "RES_DIR/comp_file"}},
};

// The inputs each program must leave as they were.
const std::vector<const char*> kEquivalenceInputs = {"RES_DIR0/EXAM"};
const std::vector<const char*> kWeightsInputs = {"RES_DIR/EXAM"};
const std::vector<const char*> kGenerationInputs = {"RES_DIR/inp_iso.txt", "RES_DIR/EXAM"};

// The settings file of mode 3: the ten header values, then up to
// kDrawnLines weights and limits, 4 bytes each.
constexpr int kDrawnLines = 24;
constexpr std::size_t kSettingsBytes = 4 * (10 + kDrawnLines);

uint32_t next_draw(uint32_t& state) {
  state ^= state << 13;
  state ^= state >> 17;
  state ^= state << 5;
  return state;
}

void set_traps(const std::vector<trap_name>& names, uint8_t seed, bool keep_settings) {
  if (seed == 0) return;
  uint32_t state = 0x9e3779b9u ^ (static_cast<uint32_t>(seed) * 2654435761u);
  for (const trap_name& t : names) {
    const uint32_t draw = next_draw(state);
    if (keep_settings && std::string(t.path) == "settings") continue;
    const int kind = static_cast<int>(draw % 12);
    if (kind < 7) continue;  // most names stay as they are
    const trap traps[] = {trap::folder, trap::fifo, trap::link, trap::device, trap::dangling};
    if (traps[kind - 7] == trap::link && t.targets.empty()) continue;
    const std::string target =
        t.targets.empty() ? "" : private_dir() + "/" + t.targets[(draw >> 8) % t.targets.size()];
    set_trap(t.path, traps[kind - 7], target);
  }
}

long long fault_budget(uint8_t b) {
  switch (b % 8) {
    case 1:
      return 0;
    case 2:
      return 1;
    case 3:
      return 64;
    case 4:
      return 512;
    case 5:
      return 4096;
    case 6:
      return (b * 97) % 20000;
    default:
      return -1;
  }
}

// ---- Settings values over the whole int range ----

int32_t drawn_value(const uint8_t* p) {
  uint32_t u = 0;
  std::memcpy(&u, p, 4);
  static const int32_t edges[] = {INT_MIN, -5, -1, 0, 1, 2, 3, 4, 5, 8, 119, 120, 319, 320, 321, INT_MAX};
  switch (u & 3) {
    case 0:
      return edges[(u >> 2) % 16];
    case 1:
      return static_cast<int32_t>((u >> 2) % 10);
    default:
      return static_cast<int32_t>(u);
  }
}

bool is_field(int32_t q) {
  if (q < 2 || q > 64) return false;
  int p = 2;
  while (q % p != 0) ++p;
  int32_t r = q;
  while (r % p == 0) r /= p;
  return r == 1;
}

struct drawn_settings {
  std::vector<int32_t> header;  // N, K, D, Q, W div, ORT, DD, LEVof PARALEL, BF, LevBF
  std::vector<int32_t> lines;   // the weights 1..N, then the limits 2..K
  std::string text;
  bool in_range = false;
};

drawn_settings draw_settings(const uint8_t* p) {
  drawn_settings s;
  for (int i = 0; i < 10; ++i) s.header.push_back(drawn_value(p + 4 * i));
  const int32_t N = s.header[0], K = s.header[1];
  const bool sizes = N >= 1 && N <= 319 && K >= 1 && K <= 119 && K <= N;
  // The file holds N weights and K - 1 limits: the drawn lines first, then
  // allowed weights and no limit.
  const int weights = sizes ? N : 8, limits = sizes ? K - 1 : 2;
  for (int i = 0; i < weights + limits; ++i)
    s.lines.push_back(i < kDrawnLines ? drawn_value(p + 40 + 4 * i) : (i < weights ? 1 : 320));
  const char* labels[] = {"N", "K", "D", "Q", "W div", "ORT", "DD", "LEVof PARALEL", "BF", "LevBF"};
  for (int i = 0; i < 10; ++i) s.text += std::to_string(s.header[static_cast<std::size_t>(i)]) + "  " + labels[i] + "\n";
  for (int i = 0; i < weights; ++i)
    s.text += std::to_string(s.lines[static_cast<std::size_t>(i)]) + "   WEIGHT" + std::to_string(i + 1) + "\n";
  for (int j = 0; j < limits; ++j)
    s.text += std::to_string(s.lines[static_cast<std::size_t>(weights + j)]) + "    PROPORTIONAL" +
              std::to_string(j + 2) + "\n";
  const auto within = [](int32_t v, int32_t low, int32_t high) { return v >= low && v <= high; };
  const int32_t D = s.header[2], Q = s.header[3], W = s.header[4], ORT = s.header[5], DD = s.header[6],
                LEV = s.header[7], BF = s.header[8], LevBF = s.header[9];
  s.in_range = sizes && within(D, 1, N) && is_field(Q) && within(W, 1, N) && within(ORT, 0, 1) &&
               within(DD, 0, 319) && within(LEV, 0, 119) && within(BF, 0, 1) && within(LevBF, 0, K);
  for (int i = 0; s.in_range && i < weights; ++i) s.in_range = within(s.lines[static_cast<std::size_t>(i)], 0, 1);
  for (int j = 0; s.in_range && j < limits; ++j)
    s.in_range = within(s.lines[static_cast<std::size_t>(weights + j)], 1, 320);
  return s;
}

// ---- The run ----

std::map<std::string, std::string> snapshot(const std::vector<const char*>& inputs) {
  std::map<std::string, std::string> bytes;
  for (const char* name : inputs) bytes[name] = read_whole_file(name);
  return bytes;
}

bool same_path(const std::string& a, const std::string& b) {
  std::error_code ec;
  return std::filesystem::weakly_canonical(a, ec) == std::filesystem::weakly_canonical(b, ec);
}

void check_inputs(const std::map<std::string, std::string>& before) {
  for (const auto& [name, bytes] : before) {
    bool replaced = false;
    for (const std::string& path : files_replaced_by_writers()) replaced = replaced || same_path(path, name);
    if (!replaced && read_whole_file(name) != bytes) finding("the input " + name + " changed");
  }
}

}  // namespace
}  // namespace kodra::fuzz

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  kodra::fuzz::console_initialize("outputs", argc, argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  using namespace kodra::fuzz;
  if (size < 3) return -1;
  const int mode = data[0] % 4;
  std::size_t at = 3;
  drawn_settings settings;
  if (mode == 3) {
    if (size < at + kSettingsBytes) return -1;
    settings = draw_settings(data + at);
    at += kSettingsBytes;
  }
  if (!console_fresh_input(data + at, size - at)) return -1;

  const std::vector<trap_name>& traps =
      mode == 0 ? kEquivalenceTraps : mode == 1 ? kWeightsTraps : kGenerationTraps;
  const std::vector<const char*>& inputs =
      mode == 0 ? kEquivalenceInputs : mode == 1 ? kWeightsInputs : kGenerationInputs;
  if (mode == 3) write_whole_file("settings", settings.text);
  set_traps(traps, data[1], mode == 3);
  const auto before = snapshot(inputs);

  arm_write_faults(fault_budget(data[2]));
  const int entries[] = {0, 9, 10, 10};
  const int status = console_run(entries[mode]);
  const std::vector<std::string> failed = failed_writes();
  disarm_write_faults();

  if (status != -1 && status != 0 && status != 1)
    finding("the program ended with status " + std::to_string(status));
  if (!failed.empty() && status != 1) finding("a write to " + failed[0] + " failed, and the program went on");
  if (!failed.empty() && !failure_reported_for_failed_write(kodra::reported_write_failure))
    finding("a write to " + failed[0] + " failed; the program named " + kodra::reported_write_failure);
  check_inputs(before);
  if (mode == 3) {
    const bool kept = std::filesystem::exists("settings.bad");
    if (settings.in_range && kept) finding("a settings file in range was refused");
    if (!settings.in_range && !kept) finding("a settings file out of range was not kept");
    if (!settings.in_range && read_whole_file("settings.bad") != settings.text)
      finding("the refused settings file was not kept byte for byte");
  }
  close_program_streams();
  return 0;
}
