/*
 * Defines the shared state of a generation run, which the level expansion, the split and the tests
 * read and change in place. The functions below reset tables, swap the store's shape and build
 * level file names.
 */
#include "generation/gen_state.h"

namespace kodra {

gen_table gen_code;
gen_table class_reps;
// Each cube takes 320 * 65 * 65 * 4 bytes, about 5.4 MB, too much for a typical stack; static
// storage zeroes it without an initializer.
count_cube rest_counts;
count_cube split_counts;
count_cube split_caps;
count_cube split_room;
count_plane sibling_counts;

std::array<std::array<int32_t, 3>, GEN_LEVELS> level_counts{};
// The extra entry lets dimension 120 be used directly as an index.
std::array<int32_t, GEN_ROWS + 1> res_counts{};
std::array<std::array<int32_t, GEN_ROWS + 1>, GEN_COLS + 1> inf_table{};

int32_t constructed_count = 0;
int32_t record_serial = 0;
int32_t seed_serial = 0;
int32_t record_rows = 0;
uint8_t branch_cut = 0;
uint8_t single_column_types = 0;
int32_t parallel_level = 0;
int32_t task_counter = 0;

std::array<int32_t, GEN_COLS> new_row{};

qmat gen_matrix;
qmat gen_dual;

std::string gen_output_prefix;
std::string output_base;
std::string header_name;
std::string tree_name;
std::string gen_store_path;
store_files gen_store_file;
std::FILE* gen_output = nullptr;
std::FILE* gen_header = nullptr;

double run_start_time = 0.0;
double last_progress_time = 0.0;
double canon_search_seconds = 0.0;

void clear_table(count_cube& table) {
  for (auto& plane : table)
    for (auto& row : plane) row.fill(0);
}

void clear_table(count_plane& table) {
  for (auto& row : table) row.fill(0);
}

void clear_table(gen_table& table) {
  for (auto& row : table.a) row.fill(0);
  table.n = table.k = table.d = table.q = table.N = table.K = 0;
  table.dreq = table.DD = table.dlev = 0;
}

store_shape use_generation_store() {
  // Saved before the overwrite; the caller must hand this value to restore_store on every exit
  // path.
  const store_shape saved{hash_file_count, hash_table_size};
  hash_file_count = 1;
  hash_table_size = kGenerationSlots;
  return saved;
}

void restore_store(const store_shape& saved) {
  hash_file_count = saved.files;
  hash_table_size = saved.slots;
}

std::string level_file_name(const char* stem, int level) {
  // No separator is inserted, so work_dir must already end with one.
  return work_dir + stem + "." + std::to_string(level);
}

}  // namespace kodra
