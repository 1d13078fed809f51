#include "generation/driver.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>

#include "core/checked_write.h"
#include "core/clock.h"
#include "core/file_checks.h"
#include "core/shared_state.h"
#include "equivalence/entry.h"
#include "equivalence/store.h"
#include "generation/augment.h"
#include "generation/level_files.h"
#include "generation/output.h"
#include "generation/restrictions.h"
#include "generation/settings.h"

namespace kodra {

int32_t sibling_last_row = 0;

namespace {

// The trailer line of a run: "\n RES %d  " and the counts of the levels
// from s on.
void write_res_line(std::FILE* f, int K) {
  std::fprintf(f, "\n RES %d  ", res_counts[1]);
  const int s = gen_settings.LevBF != 0 ? gen_settings.LevBF : 2;
  for (int i = s; i <= K; ++i) std::fprintf(f, "  %d ", res_counts[static_cast<std::size_t>(i)]);
}

void write_trailer(std::FILE*& f, const std::string& path, int K, double seconds) {
  write_res_line(f, K);
  std::fprintf(f, "\n ==  Elapsed time: %.2fs\n", seconds);
  checked_close(f, path);
}

void write_inf_file(std::FILE*& f, const std::string& path) {
  for (int n = 1; n <= GEN_COLS; ++n)
    for (int k = 1; k <= GEN_ROWS; ++k) {
      const int32_t c = inf_table[static_cast<std::size_t>(n)][static_cast<std::size_t>(k)];
      if (c != 0) std::fprintf(f, "   %d     %d      %d\n", n, k, c);
    }
  checked_close(f, path);
}

// The next cell after (t, v) in the order of the split.
void next_cell(int q, int& t, int& v) {
  if (++v == q) {
    v = 0;
    ++t;
  }
}

// How a distribution treats its cells: the plain form, the form that counts
// unchanged values, the form that clears the later cells before each test.
enum class split_kind { plain, weighted, first };

struct split_walk {
  split_kind kind;
  int cap;
  int q;
  std::FILE* file;
  int level;
};

void distribute(const split_walk& w, int b, int j, int v, int t, int depth, int placed,
                int same);

// Step on every completed cell (t, v): the test (complete candidate only at
// the last cell), then the next cell.
void cell_done(const split_walk& w, int v, int t, int depth, int placed, int same) {
  const int q = w.q;
  if (w.kind == split_kind::weighted) {
    same += split_counts[t][v][v];
    if (same > gen_settings.N - gen_settings.D) {
      branch_cut = 1;
      return;
    }
  }
  if (w.kind == split_kind::first) clear_levels(q - 1, q, v, t, sibling_last_row);
  test_candidate(q - 1, q, v, t, sibling_last_row, w.file, w.level, placed, 1);
  if (branch_cut) {
    branch_cut = 0;
    return;
  }
  if (t == sibling_last_row && v == q - 1) return;  // that test was the complete candidate
  int nt = t, nv = v;
  next_cell(q, nt, nv);
  distribute(w, 0, 0, nv, nt, depth + 1, placed, same);
  branch_cut = 0;
}

void distribute(const split_walk& w, int b, int j, int v, int t, int depth, int placed,
                int same) {
  const int q = w.q;
  branch_cut = 0;
  if (j == 0) {
    // A new cell; cells with nothing to place still get their bounds, so
    // the later values of the type see the right remaining counts.
    for (;;) {
      if (t > sibling_last_row) {
        if (w.kind == split_kind::first)
          clear_levels(q - 1, q, q - 1, sibling_last_row, sibling_last_row);
        test_candidate(q - 1, q, q - 1, sibling_last_row, sibling_last_row, w.file, w.level,
                       placed, 1);
        return;
      }
      b = sibling_counts[t][v];
      level_bounds(w.cap, v, q, t);
      if (b != 0) break;
      next_cell(q, t, v);
    }
  }
  auto& x = split_counts[t][v];
  const int room = split_room[t][v][j];
  // x_j from its largest value down: lexicographically decreasing vectors.
  for (int xj = std::min(b, split_caps[t][v][j]); xj >= 0; --xj) {
    const int rest = b - xj;
    if (rest > room) break;  // the positions after j cannot take the rest
    x[j] = xj;
    if (rest == 0) {
      cell_done(w, v, t, depth, placed + xj, same);
    } else if (j < q - 2) {
      distribute(w, rest, j + 1, v, t, depth + 1, placed + xj, same);
    } else {
      // j = q - 2: the last position takes the rest, which the room allows.
      if (rest > split_caps[t][v][q - 1]) {
        std::printf("Error 3");
        KODRA_FAIL("tamsa", "true");
      }
      x[q - 1] = rest;
      cell_done(w, v, t, depth, placed + xj + rest, same);
      x[q - 1] = 0;
    }
  }
  x[j] = 0;
}

void run_distribution(split_kind kind, int cap, int b, int j, int q, int v, int t,
                      std::FILE* file, int level, int depth, int PUTN1) {
  const split_walk w{kind, cap, q, file, level};
  distribute(w, b, j, v, t, depth, PUTN1, 0);
}

}  // namespace

bool brute_cut_rejects(int level) {
  if (gen_settings.BF != 1) return false;
  return split_counts[0][0][0] < std::max(level, gen_settings.LevBF);
}

void level_bounds(int cap, int v, int q, int t) {
  auto& split = split_counts[t];
  auto& rest = rest_counts[t];
  for (int j = 0; j < q; ++j) split[v][j] = 0;
  int room = 0;
  split_room[t][v][q - 1] = 0;
  for (int j = q - 1; j >= 0; --j) {
    int r = 0;
    if (v == 0) {
      r = rest[0][j];
    } else {
      r = rest[v - 1][j] - split[v - 1][j];
      rest[v][j] = r;
    }
    split_caps[t][v][j] = std::min(r, cap);
    room += split_caps[t][v][j];
    if (j >= 1) split_room[t][v][j - 1] = room;
  }
}

void clear_levels(int j, int q, int v, int t, int last) {
  for (int jj = j + 1; jj < q; ++jj) split_counts[t][v][jj] = 0;
  for (int vv = v + 1; vv < q; ++vv) split_counts[t][vv].fill(0);
  for (int tt = t + 1; tt <= last && tt < GEN_TYPES; ++tt)
    for (int vv = v + 1; vv < q; ++vv) split_counts[tt][vv].fill(0);
}

void distribute_counts(int cap, int b, int j, int q, int v, int t, std::FILE* file, int level,
                       int depth, int PUTN1) {
  run_distribution(split_kind::plain, cap, b, j, q, v, t, file, level, depth, PUTN1);
}

void distribute_counts_weighted(int cap, int b, int j, int q, int v, int t, std::FILE* file,
                                int level, int depth, int PUTN1) {
  run_distribution(split_kind::weighted, cap, b, j, q, v, t, file, level, depth, PUTN1);
}

void distribute_counts_first(int cap, int b, int j, int q, int v, int t, std::FILE* file,
                             int level, int depth, int PUTN1) {
  run_distribution(split_kind::first, cap, b, j, q, v, t, file, level, depth, PUTN1);
}

void print_progress(int level) {
  // Reading the processor clock is a system call, and this runs for every
  // completed cell: the cheap monotonic clock lets it through at most ten
  // times a second.
  static std::chrono::steady_clock::time_point last_look;
  const auto wall = std::chrono::steady_clock::now();
  if (wall - last_look < std::chrono::milliseconds(100)) return;
  last_look = wall;
  const double now = cpu_seconds();
  if (now - last_progress_time <= 3.0) return;
  last_progress_time = now;
  std::printf("\n");
  std::printf(" BR=%d ", constructed_count);
  for (int i = 1; i <= level; ++i) std::printf("  %d ", level_counts[i][1]);
  std::printf(" BEDARC : %d \n PS   ", 0);
  for (int i = 1; i <= level; ++i) std::printf("  %d ", level_counts[i][0]);
  std::printf("\n RES   ");
  for (int i = 1; i <= gen_code.K; ++i) std::printf("  %d ", res_counts[static_cast<std::size_t>(i)]);
  std::fflush(stdout);
}

void log_task(int L) {
  std::FILE* f = std::fopen(tree_name.c_str(), "a");
  if (f == nullptr) return;
  std::fprintf(f, "   TASK %d\n", task_number);
  std::fprintf(f, " BR=%d ", constructed_count);
  for (int i = 1; i <= L + 1 && i < GEN_LEVELS; ++i) std::fprintf(f, "  %d ", level_counts[i][1]);
  std::fprintf(f, "\n    ");
  std::fclose(f);
}

void generate_level(int L, count_cube& rest, count_plane& siblings) {
  parallel_level = 0;
  const int K = gen_code.K;
  if (L >= K) return;
  const int Q = gen_code.q;
  const std::string parents_name = level_file_name("real_sol", L);
  const std::string siblings_name = level_file_name("sol", L);
  const std::string next_real_name = level_file_name("real_sol", L + 1);
  const std::string next_name = level_file_name("sol", L + 1);
  std::FILE* parents = open_level_input(parents_name);

  int ch = 0;
  while ((ch = std::fgetc(parents)) != EOF) {
    if (ch != '?') continue;
    int32_t cols = 0, serial = 0, flag = 0;
    read_table_4225(parents, rest, cols, record_rows, serial, flag);
    if (flag != 1) continue;  // only accepted codes are parents
    if (!parent_record_fits(rest, cols, record_rows, Q, gen_code.N - gen_code.K))
      level_record_broken(parents_name, serial);
    if (L == parallel_level && L < K) {
      // The task split: parallel_level is 0 here, so this never happens.
      ++task_counter;
      if (task_counter % task_count != task_number) {
        record_serial = 0;
        continue;
      }
      log_task(L);
    }
    record_serial = 0;
    level_counts[L][1] -= 1;
    level_counts[L + 1][2] = 0;
    level_counts[L + 1][0] = 0;
    level_counts[L][0] = level_counts[L][2];
    form_store_reopen(gen_store_file);

    // Row L from the parent's counts: the values of each type in ascending order.
    const int parent_rows = record_rows;
    int column = 0;
    for (int t = 0; t < parent_rows; ++t)
      for (int j = 0; j < Q; ++j)
        for (int c = 0; c < rest[t][0][j] && column < GEN_COLS - 1; ++c) gen_code[L][++column] = j;
    gen_code.n = column + L;
    gen_code.k = L;

    std::FILE* pattern = open_level_input(siblings_name);
    std::FILE* next = open_level_output(next_name);
    while ((ch = std::fgetc(pattern)) != EOF) {
      if (ch != '?') continue;
      level_counts[L][0] -= 1;
      class_mode = L < 100 ? 1 : 0;
      read_table_65(pattern, siblings, cols, record_rows, serial, flag);
      if (!pattern_record_fits(siblings, cols, record_rows, rest, parent_rows, Q))
        level_record_broken(siblings_name, serial);
      sibling_last_row = record_rows - 1;
      if (single_column_types == 0) {
        distribute_counts(gen_settings.PROPORTIONAL[static_cast<std::size_t>(L + 1)], 0, 0, Q, 0,
                          0, next, L + 1, 0, 0);
      } else {
        // Every type holds at most one column: the new row is the pattern.
        column = 0;
        for (int t = 0; t < record_rows; ++t)
          for (int v = 0; v < Q; ++v)
            for (int c = 0; c < siblings[t][v] && column < GEN_COLS - 1; ++c)
              gen_code[L + 1][++column] = v;
        gen_code.n = column + L + 1;
        gen_code.k = L + 1;
        test_candidate(Q - 1, Q, Q - 1, record_rows, record_rows, next, L + 1, 1, 3);
      }
    }
    std::fclose(pattern);
    checked_close(next, next_name);
    copy_level_file(next_name, next_real_name);
    generate_level(L + 1, rest, siblings);
  }
  std::fclose(parents);
}

namespace {

// The files a run creates in the current folder, refused before anything is
// opened: one that is not a regular file, the store file, or the same file
// as another of them (the texts would overwrite each other).
bool run_files_refused(const std::string (&names)[3]) {
  for (int i = 0; i < 3; ++i) {
    if (output_not_regular(names[i])) return true;
    if (same_file(names[i], gen_store_path) || names[i] == gen_store_path) {
      std::printf(" The file %s is the store file %s; nothing is written\n", names[i].c_str(),
                  gen_store_path.c_str());
      return true;
    }
    for (int j = 0; j < i; ++j)
      if (same_file(names[i], names[j])) {
        std::printf(" The file %s is the file %s; nothing is written\n", names[i].c_str(),
                    names[j].c_str());
        return true;
      }
  }
  return false;
}

}  // namespace

bool start_generation() {
  gen_settings_record& s = gen_settings;
  // The bounds are checked before any file of the run is touched.
  if (!level1_fits() || !candidates_fit_memory()) return false;
  set_weight_restriction_flag();
  for (auto& row : inf_table) row.fill(0);
  for (int i = 1; i <= gen_code.K && i <= GEN_ROWS; ++i) res_counts[static_cast<std::size_t>(i)] = 0;

  tree_name = gen_output_prefix + "tree";
  const int user_length = s.BF == 1 ? s.N - s.K : s.N;
  output_base = gen_output_prefix + std::to_string(user_length) + "_" + std::to_string(s.K) +
                "_" + std::to_string(s.D) + "." + std::to_string(s.Q);
  if (s.BF == 1) {
    output_base += "b";
    s.DD = 1;
    gen_code.DD = 1;
    s.PROPORTIONAL.fill(GEN_NO_LIMIT);
  }
  header_name = output_base + "h";
  gen_store_path = work_dir + "comp_file";
  const std::string inf_name = output_base + "inf";

  // The run's own files, all created before its first line is written: one
  // that cannot be is named and there is no run.
  const std::string names[3] = {header_name, output_base, inf_name};
  // The store is emptied at the start: never the isoduality check's input.
  if (run_files_refused(names) || output_is_input(gen_store_path, work_dir + "inp_iso.txt"))
    return false;
  std::FILE* files[3] = {nullptr, nullptr, nullptr};
  for (int i = 0; i < 3; ++i) {
    std::string why;
    files[i] = open_output_file(names[i], "w", why);
    if (files[i] != nullptr) continue;
    std::printf("\n File %s cannot be opened (%s); nothing is generated\n", names[i].c_str(),
                why.c_str());
    for (int j = 0; j < i; ++j) std::fclose(files[j]);
    return false;
  }
  gen_header = files[0];
  gen_output = files[1];
  std::FILE* inf = files[2];

  const store_shape saved_store = use_generation_store();
  release_generation_matrices();
  run_start_time = cpu_seconds();
  last_progress_time = run_start_time;
  canon_search_seconds = 0.0;

  write_gen_header(gen_header);
  write_gen_header(gen_output);
  check_write_error(gen_header, header_name);
  check_write_error(gen_output, output_base);

  seed_level1();
  generate_level(1, rest_counts, sibling_counts);
  form_store_close(gen_store_file);

  // Every file is complete and closed before the run's last lines say so:
  // a failed write ends the program before any trailer (files first, the
  // output last of them, then the console).
  const double seconds = cpu_seconds() - run_start_time;
  write_inf_file(inf, inf_name);
  write_trailer(gen_header, header_name, gen_code.K, seconds);
  write_trailer(gen_output, output_base, gen_code.K, seconds);
  write_res_line(stdout, gen_code.K);
  std::printf("==  Elapsed time: %.2fs\n", seconds);
  // The input invariants of the last candidate must not colour a later
  // labelling (an isoduality check, a run of the equivalence program).
  invt.addinp = 0;
  restore_store(saved_store);
  return true;
}

}  // namespace kodra
