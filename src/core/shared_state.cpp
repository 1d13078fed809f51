/*
 * Holds the storage of the shared globals; mat_entry hides which form `mat` is in, and
 * invt_allocate must run before the array pointers of `invt` are used.
 */
#include "core/shared_state.h"

#include <algorithm>

#include "core/report.h"

namespace kodra {

qmat mat;
int32_t mat_sparse = 0;
std::vector<int32_t> mat_row_start, mat_row_cols;
int64_t mat_sparse_min_entries = int64_t{1} << 24;
int64_t packed_rows_limit = int64_t{1} << 20;

// Bytes per packed row round up: n = 9 gives 8 / 8 + 1 = 2, so at the default limit 524288 rows
// (exactly 1048576 bytes) stay packed and one more switches.
bool rows_by_positions(int64_t k, int64_t n) { return k * ((n - 1) / 8 + 1) > packed_rows_limit; }

uint8_t mat_entry(int32_t r, int32_t c) {
  if (!mat_is_sparse()) return mat.a[r][c];
  // The binary search relies on increasing columns within the row; an empty row has b == e and
  // yields 0.
  const auto b = mat_row_cols.begin() + mat_row_start[r];
  const auto e = mat_row_cols.begin() + mat_row_start[r + 1];
  return std::binary_search(b, e, c) ? 1 : 0;
}

int32_t tr_flag = 0;
int32_t marker_cols = 0;
int32_t invt_on = 0;
imat col_colours;
invt_record invt;

int32_t NUMEQU = 0;
int32_t stored_number = 0;
imat stored_labels;
uint8_t keep_labels = 0;
uint8_t point_labels = 0;
uint8_t geometry_check = 0;

int32_t print_flags[44] = {};
double elapsed_time = 0.0;
std::FILE* results_file = nullptr;
std::string output_path;

std::string work_dir;

uint8_t real_aut_mode = 0;
uint8_t class_mode = 0;
uint8_t partial_candidate = 0;
uint8_t word_packing = 0;
uint8_t pair_invariant_option = 0;

qmat input_code;
qmat dmatq;
wmat codeword_store;

void invt_allocate() {
  if (!invt.storage.empty()) return;
  const std::size_t len = static_cast<std::size_t>(MAXH);
  if (!try_twice([&] { invt.storage.assign(10 * len, 0); })) KODRA_FAIL("cons_str", "invt==NULL");
  int32_t* base = invt.storage.data();
  int32_t** arrays[] = {&invt.invcolval, &invt.INPinvcolval, &invt.pointnum, &invt.sortcol,
                        &invt.brsize,    &invt.brval,        &invt.brnum,    &invt.colcell,
                        &invt.colmark,   &invt.pointrank};
  // Slices follow the list order, INPinvcolval starting at entry 1310720; resizing storage later
  // could leave all ten pointers dangling.
  for (int32_t** array : arrays) {
    *array = base;
    base += len;
  }
}

}  // namespace kodra
