/*
 * Decides whether a canonical form was met before, keeping the forms as chained records in hashed
 * disk files. store_canonical_form orders the rows of `mat` by the finished canonical search,
 * hashes them to a file and a slot, and lookup_or_insert_form walks that slot's chain and appends
 * a record when nothing matches. In memory stay only the first position of each chain, the end of
 * each file and a tag per record, so table and files must be emptied together, as
 * form_store_reopen does. form_store_init comes first. The current file, slot, labels and row
 * buffers are globals shared by these steps, so one lookup must end before the next begins.
 */
#include "equivalence/store.h"

#include <sys/stat.h>
#include <sys/types.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "canon/canon.h"
#include "core/bits.h"
#include "core/checked_write.h"
#include "core/file_checks.h"
#include "core/infset.h"
#include "core/report.h"
#include "core/shared_state.h"
#include "equivalence/canon_int.h"
#include "equivalence/entry.h"
#include "prepare/distw.h"

namespace kodra {

// With a 32-bit off_t the cast in seek_to would cut positions beyond 2 GiB.
static_assert(sizeof(off_t) == 8, "store file positions need a 64-bit off_t");

std::string output_prefix;
// Must stay in 1..11, as check_sizes demands. After a change slot_table needs a new shape before
// the next lookup.
int32_t hash_file_count = 11;
uint32_t hash_table_size = 555555;

store_files form_files;
// slot_table[file][slot] is the byte position of the first record of a chain, or kEndOfChain for
// an empty slot.
std::vector<std::vector<uint64_t>> slot_table;
// The byte position just past the last record of each file, where the next one is appended.
std::vector<int64_t> file_end;
// Set by lookup_or_insert_form; form_store_write_record uses it to choose which file_end to
// advance.
int32_t current_file = 0;
// Set from the hash by store_canonical_form, and must be set before lookup_or_insert_form is
// called.
uint32_t current_slot = 0;
form_label_record form_labels;
qmat canon_row_bytes;
// The ones of canonical row i are canon_row_pos[canon_row_start[i]] up to, but not including,
// canon_row_pos[canon_row_start[i + 1]]. Rows count from 1, the positions list from 0.
std::vector<int32_t> canon_row_start, canon_row_pos;

int32_t NONEQU = 0;

namespace {

constexpr const char* kUnit = "canon_int";
// Zero cannot mark the end, because the first record of a file stands at position 0. Position 1 is
// never a record start, since a record takes at least 24 bytes.
constexpr uint64_t kEndOfChain = 1;  // link and slot value: no (further) record

bool store_ready = false;
// Name of the file the current lookup works on, for the console messages.
const std::string* current_name = nullptr;

const std::string& current_file_name() {
  static const std::string unknown = "comp_file";
  return current_name ? *current_name : unknown;
}

// Does not return, so callers go on without testing the handle again.
[[noreturn]] void store_file_failure(const char* what, const std::string& name,
                                     const std::string& why) {
  std::printf("\n cannot %s store file %s: %s\n", what, name.c_str(), why.c_str());
  std::fflush(stdout);
  end_program(1);
}

// Both sizes serve as divisors when the hash is reduced, so zero must be stopped here.
void check_sizes() {
  if (hash_file_count < 1 || hash_file_count > 11)
    KODRA_FAIL(kUnit, "(hash_file_count>=1)&&(hash_file_count<=11)");
  if (hash_table_size < 1) KODRA_FAIL(kUnit, "hash_table_size>=1");
}

// The files are open for update, where C requires a positioning call between a read and a
// following write; the seek before each record or link provides it.
void seek_to(std::FILE* f, int64_t position) {
  if (fseeko(f, static_cast<off_t>(position), SEEK_SET) != 0)
    KODRA_FAIL(kUnit, "fseeko(f,position,SEEK_SET)==0");
}

// A short read means a record is missing or cut: never compare what was not read.
void read_exact(std::FILE* f, uint8_t* data, std::size_t count) {
  if (count == 0) return;
  if (std::fread(data, 1, count, f) != count) KODRA_FAIL(kUnit, "fread(data,1,count,f)==count");
}

// Every write reaches the file before the next lookup relies on it: a
// failed write or flush ends the program with a message naming the file.
void write_exact(std::FILE* f, const uint8_t* data, std::size_t count) {
  checked_write(f, data, count, current_file_name());
  checked_flush(f, current_file_name());
}

// Stores the lowest byte first whatever the machine's byte order: 258 becomes 2, 1 and six zeros.
// get_u64 must mirror this.
void put_u64(std::vector<uint8_t>& out, uint64_t v) {
  for (int b = 0; b < 8; ++b) out.push_back(static_cast<uint8_t>(v >> (8 * b)));
}

// Shifting the unsigned copy keeps negative values well defined; -1 becomes four bytes of 255.
void put_i32(std::vector<uint8_t>& out, int32_t v) {
  const uint32_t u = static_cast<uint32_t>(v);
  for (int b = 0; b < 4; ++b) out.push_back(static_cast<uint8_t>(u >> (8 * b)));
}

uint64_t get_u64(const uint8_t* p) {
  uint64_t v = 0;
  for (int b = 7; b >= 0; --b) v = (v << 8) | p[b];
  return v;
}

// Each byte is widened to unsigned before its shift, because a top byte of 128 or more would not
// fit a signed int.
int32_t get_i32(const uint8_t* p) {
  const uint32_t u = static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
                     (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
  return static_cast<int32_t>(u);
}

// Rounds up to whole bytes: 8 columns need 1 byte, 9 need 2.
int32_t row_byte_count(int n) { return (n - 1) / 8 + 1; }

// The hash of the canonical rows takes every packed word of every row, in
// order, zero words too.
inline void mix_word(uint64_t& g, int32_t i, int32_t t, uint64_t word, uint64_t cert) {
  // The certificate enters every word, moved to the upper half for odd t. The smaller of g and w
  // is then subtracted from the larger, and the added term depends on row and word, so order
  // matters. For i = 1, t = 2, g = 10 and w = 4 give 17, while g = 4 and w = 10 give 15.
  const uint64_t w = word ^ ((t % 2 == 1) ? (cert << 32) : cert);
  if (w < g)
    g = g + static_cast<uint64_t>(5 * i + 3 * t) - w;
  else
    g = w + static_cast<uint64_t>(7 * i + t) - g;
}

// Packed word t of a row whose ones stand at the increasing positions
// pos[k..count-1]; k advances past them.
inline uint64_t word_from_positions(const int32_t* pos, int32_t count, int32_t& k, int32_t t) {
  // Call with t rising from 1 and k starting at 0: the loop stops at the first position of a later
  // word, which stays for the next call. A word without ones gives 0 and leaves k alone.
  uint64_t word = 0;
  for (; k < count && coord_word(pos[k]) == t; ++k) word |= coord_mask(pos[k]);
  return word;
}

// The slot table has hash_file_count rows of hash_table_size entries and one
// file_end per row.
bool slot_table_shaped() {
  // Tells whether the table still fits the two size settings, which the menu can change between
  // runs.
  if (slot_table.size() != static_cast<std::size_t>(hash_file_count)) return false;
  for (const auto& row : slot_table)
    if (row.size() != hash_table_size) return false;
  return file_end.size() == slot_table.size();
}

void check_search_results(int m, int n) {
  // Element 0 is unused, so a list must hold more than m or n entries for the last index to exist.
  if (static_cast<int64_t>(canon_rows.elements.size()) <= m ||
      static_cast<int64_t>(canon_cols.elements.size()) <= n)
    KODRA_FAIL(kUnit, "(canon_rows.nelem>=mat.m)&&(canon_cols.nelem>=mat.n)");
}

}  // namespace


// The 24 bytes are the link (8) and four 4-byte fields: k, n, record number and tr_flag. For k =
// 2, n = 9 and mode 2 the size is 24 + 4 * 22 + 2 * 2 = 116. The 64-bit product keeps large
// matrices from overflowing.
int64_t form_record_size(int k, int n, int mode) {
  const int64_t fields = (mode == 2 ? 2 : 1) * static_cast<int64_t>(k + n);
  return 24 + 4 * fields + static_cast<int64_t>(k) * row_byte_count(n);
}

// Forgets every stored form, since all slots become empty and all file ends return to 0.
void slot_table_reshape() {
  check_sizes();
  // The old table goes first, so old and new never need memory together.
  std::vector<std::vector<uint64_t>>().swap(slot_table);
  checked_assign(slot_table, static_cast<uint64_t>(hash_file_count), std::vector<uint64_t>{},
                 "c.a==NULL");
  for (auto& row : slot_table)
    checked_assign(row, static_cast<uint64_t>(hash_table_size), kEndOfChain, "NULL==r");
  checked_assign(file_end, static_cast<uint64_t>(hash_file_count), int64_t{0}, "NULL==r");
}

// Tag of the forms being stored now. compare_stored_form rejects a record written under another
// value, so equal forms with different tags stay separate.
int32_t form_field = 0;

namespace {
// record_field[r]: form_field when record number r was written (index 0 unused).
std::vector<int32_t> record_field(1, 0);
}  // namespace

// Record numbers start again at 1, because the writer increments NUMEQU first. The disk files are
// not touched here: later records would overwrite old bytes from position 0.
void form_store_clear() {
  check_sizes();
  NUMEQU = 0;
  record_field.assign(1, 0);
  if (!slot_table_shaped()) {
    slot_table_reshape();
    return;
  }
  for (auto& row : slot_table) std::fill(row.begin(), row.end(), kEndOfChain);
  std::fill(file_end.begin(), file_end.end(), 0);
}

// Names are built from the present work_dir, so that must be set first. Open handles keep their
// index when the list grows; before a shrink they must be closed, as form_store_init does, or they
// would be dropped while open.
void form_store_names(store_files& files) {
  files.name.resize(static_cast<std::size_t>(hash_file_count));
  for (int32_t i = 0; i < hash_file_count; ++i)
    files.name[static_cast<std::size_t>(i)] = work_dir + "comp_file" + std::to_string(i);
  files.handle.resize(files.name.size(), nullptr);
}

void form_store_close(store_files& files) {
  for (std::size_t i = 0; i < files.handle.size(); ++i)
    checked_close(files.handle[i], files.name[i]);
}

// Empties the files and then the table that points into them. Doing only one of the two would
// leave slots naming records that no longer exist.
void form_store_reopen(store_files& files) {
  check_sizes();
  if (files.name.size() < static_cast<std::size_t>(hash_file_count))
    KODRA_FAIL(kUnit, "files.count>=hash_file_count");
  files.handle.resize(files.name.size(), nullptr);
  for (int32_t i = 0; i < hash_file_count; ++i) {
    const std::size_t fi = static_cast<std::size_t>(i);
    checked_close(files.handle[fi], files.name[fi]);
    // "w+b" empties the file and leaves it open for reading and update; a
    // name that is not a regular file (a FIFO would block the open, a device
    // lose the records) is refused.
    // The store files are the program's own: one that is a link (symbolic
    // or hard) would empty the file it shares.
    struct stat st {};
    // lstat looks at the link itself, not at its target. The link count is tested for regular
    // files only, since directories normally have more than one. A missing file fails the call and
    // goes on to be created.
    if (::lstat(files.name[fi].c_str(), &st) == 0 &&
        (S_ISLNK(st.st_mode) || (S_ISREG(st.st_mode) && st.st_nlink > 1)))
      store_file_failure("open", files.name[fi], "a link to another file");
    std::string why;
    files.handle[fi] = open_output_file(files.name[fi], "w+b", why);
    if (!files.handle[fi]) store_file_failure("open", files.name[fi], why);
  }
  form_store_clear();
}

namespace {

// Files added by a larger hash_file_count get their names here.
void name_form_files() {
  if (form_files.name.size() < static_cast<std::size_t>(hash_file_count))
    form_store_names(form_files);
}

}  // namespace

void form_store_reopen() {
  name_form_files();
  form_store_reopen(form_files);
}

// Call before the store is reopened, because reopening empties the files and an input among them
// would be lost.
bool store_clashes_with_input(const std::string& input) {
  name_form_files();
  for (int32_t i = 0; i < hash_file_count; ++i)
    if (output_is_input(form_files.name[static_cast<std::size_t>(i)], input)) return true;
  return false;
}

bool store_clashes_with_output(const std::string& output) {
  name_form_files();
  // Comparing cleaned names also catches a different spelling of a store file not yet on disk:
  // RES_DIR0/./comp_file0 becomes RES_DIR0/comp_file0.
  const std::filesystem::path named = std::filesystem::path(output).lexically_normal();
  for (const std::string& store : form_files.name) {
    if (!same_file(store, output) && std::filesystem::path(store).lexically_normal() != named)
      continue;
    std::printf(" The file %s is the store file %s; nothing is written\n", output.c_str(),
                store.c_str());
    return true;
  }
  return false;
}

void form_store_reopen_wrapper(store_files& files) { form_store_reopen(files); }

void form_store_restart() {
  NONEQU = 0;
  form_store_reopen();
}

// Works once per process; later calls return at once and leave the sizes as they are. A count
// outside 1..10 becomes 11 and a size below 1000 becomes 555555, so the menu's (11, 30000) gives
// 11 files of 30000 slots.
void form_store_init(int count, uint32_t size) {
  if (store_ready) return;
  hash_file_count = (count >= 1 && count <= 10) ? count : 11;
  hash_table_size = size >= 1000 ? size : 555555;

  const std::string folder = "RES_DIR" + std::to_string(task_number);
  output_prefix = folder + "/";
  std::error_code ec;
  std::filesystem::create_directory(folder, ec);
  // create_directory also returns false for a folder that already exists, so the test is whether
  // the folder is there now.
  if (!std::filesystem::is_directory(folder, ec)) {
    std::printf("\n cannot create the working folder %s\n", output_prefix.c_str());
    std::fflush(stdout);
    end_program(1);
  }
  // Has to precede form_store_names, which puts this folder in front of every store name.
  work_dir = output_prefix;

  form_store_close(form_files);
  form_store_names(form_files);
  // The set-up empties every store file; one that is the menu's first input
  // would lose it, so the program cannot start.
  if (store_clashes_with_input(work_dir + default_input_name)) {
    std::fflush(stdout);
    end_program(1);
  }
  output_path = output_prefix + "RESULTS";
  slot_table_reshape();
  form_store_reopen(form_files);
  store_ready = true;
}

// The link is the first field of a record, so writing at the record's own position changes these 8
// bytes and nothing else. file_end stays, as the file does not grow.
void form_store_write_link(std::FILE* f, int64_t position, uint64_t link) {
  std::vector<uint8_t> out;
  put_u64(out, link);
  seek_to(f, position);
  write_exact(f, out.data(), out.size());
}

// Builds the whole record in memory and writes it in one piece. current_file must already name the
// file behind f, and compare_stored_form must read the fields in exactly this order.
void form_store_write_record(std::FILE* f, int64_t position, uint64_t link, const qmat& rows,
                             int k, int n, const form_label_record& labels) {
  const int32_t width = k + n;
  const int32_t bytes = row_byte_count(n);
  std::vector<uint8_t> out;
  // A record by positions holds a count and the positions of every row.
  int64_t size = form_record_size(k, n, labels.mode);
  if (rows_by_positions(k, n)) {
    const int64_t fields = (labels.mode == 2 ? 2 : 1) * int64_t{k};
    // The call with k = 0 covers the header and the column labels; the rest adds row labels, one
    // count per row and the positions. With k = 2, n = 9, mode 2 and 5 ones this is 96 + 4 * (4 +
    // 2 + 5) = 140 bytes.
    size = form_record_size(0, n, labels.mode) + 4 * (fields + k + static_cast<int64_t>(canon_row_pos.size()));
  }
  checked_reserve(out, static_cast<uint64_t>(size), "NULL==r");
  put_u64(out, link);
  put_i32(out, k);
  put_i32(out, n);
  ++NUMEQU;
  put_i32(out, NUMEQU);
  record_field.resize(static_cast<std::size_t>(NUMEQU) + 1, 0);
  // The tag is kept in memory under the record number and is not part of the disk record.
  record_field[static_cast<std::size_t>(NUMEQU)] = form_field;
  put_i32(out, tr_flag);
  for (int32_t j = 0; j < width; ++j) put_i32(out, labels.rows.a[0][j]);
  // The mode itself is not stored, so records that may be compared must be written and read with
  // the same mode.
  if (labels.mode == 2)
    for (int32_t j = 0; j < width; ++j) put_i32(out, labels.rows.a[1][j]);
  if (rows_by_positions(k, n)) {
    for (int32_t i = 1; i <= k; ++i) {
      const int32_t b = canon_row_start[i], e = canon_row_start[i + 1];
      put_i32(out, e - b);
      for (int32_t p = b; p < e; ++p) put_i32(out, canon_row_pos[p]);
    }
  } else {
    for (int32_t i = 1; i <= k; ++i)
      for (int32_t b = 1; b <= bytes; ++b) out.push_back(rows.a[i][b]);
  }
  seek_to(f, position);
  write_exact(f, out.data(), out.size());
  // Moved only after the write has succeeded, so the end never covers a record that is not in the
  // file.
  file_end[static_cast<std::size_t>(current_file)] = position + static_cast<int64_t>(out.size());
}

// Returns 1 when the stored form may count as equal. Outside a geometry check equal forms are
// enough; otherwise the map between stored and present columns must also pass
// verify_stored_linear.
int verify_stored_if_geometry(int k, int q) {
  if (!geometry_check) return 1;
  // The finer structure holds every point of the space: equal forms are
  // equivalent without a map to check.
  if (mat.n == infsettv.geometry_count) return 1;
  load_stored_correspondence(stored_labels, canon_cols, mat.n);
  return verify_stored_linear(k, q);
}

// Expects f just behind the link. Returns 1 for a match and -1 at the first difference, which
// leaves the file position anywhere inside the record; the caller must seek before its next read.
int compare_stored_form(std::FILE* f, const qmat& rows, int k, int n,
                        const form_label_record& labels) {
  uint8_t header[16];
  read_exact(f, header, sizeof header);
  if (get_i32(header) != k) return -1;
  if (get_i32(header + 4) != n) return -1;
  stored_number = get_i32(header + 8);
  if (get_i32(header + 12) != tr_flag) return -1;
  // The number comes from the file, so its range is checked before it serves as an index.
  if (stored_number >= 1 && static_cast<std::size_t>(stored_number) < record_field.size() &&
      record_field[static_cast<std::size_t>(stored_number)] != form_field)
    return -1;

  const int32_t width = k + n;
  std::vector<uint8_t> field;
  checked_assign(field, 4 * static_cast<uint64_t>(width), uint8_t{0}, "NULL==r");
  read_exact(f, field.data(), field.size());
  // The first label line is part of the form: it holds column invariants or zeros, and one
  // differing value separates two records.
  for (int32_t j = 0; j < width; ++j)
    if (get_i32(field.data() + 4 * j) != labels.rows.a[0][j]) return -1;
  // The second line is a map to the original columns and rows, which may differ between equivalent
  // matrices. It is therefore loaded rather than compared, moved up by one because stored_labels
  // counts from 1.
  if (labels.mode == 2) {
    read_exact(f, field.data(), field.size());
    imat_init(stored_labels, 1, width, 2);
    for (int32_t j = 0; j < width; ++j) stored_labels.a[0][j + 1] = get_i32(field.data() + 4 * j);
    if (verify_stored_if_geometry(infsettv.geometry_k, infsettv.geometry_q) != 1) return -1;
  }

  if (rows_by_positions(k, n)) {
    std::vector<uint8_t> stored;
    for (int32_t i = 1; i <= k; ++i) {
      uint8_t count[4];
      read_exact(f, count, sizeof count);
      const int32_t b = canon_row_start[i], e = canon_row_start[i + 1];
      // Comparing the counts first also ensures that the position loop reads both lists within
      // their length.
      if (get_i32(count) != e - b) return -1;
      checked_assign(stored, 4 * static_cast<uint64_t>(e - b), uint8_t{0}, "NULL==r");
      read_exact(f, stored.data(), stored.size());
      for (int32_t p = b; p < e; ++p)
        if (get_i32(stored.data() + 4 * (p - b)) != canon_row_pos[p]) return -1;
    }
    return 1;
  }
  const int32_t bytes = row_byte_count(n);
  std::vector<uint8_t> stored;
  checked_assign(stored, static_cast<uint64_t>(bytes), uint8_t{0}, "NULL==r");
  for (int32_t i = 1; i <= k; ++i) {
    read_exact(f, stored.data(), stored.size());
    for (int32_t b = 0; b < bytes; ++b)
      if (stored[static_cast<std::size_t>(b)] != rows.a[i][b + 1]) return -1;
  }
  return 1;
}

// Returns 1 when an equal form is already stored and 0 after adding this one. On a match
// stored_number holds the number of the record found.
int lookup_or_insert_form(store_files& files, const qmat& rows, int k, int n,
                          const form_label_record& labels, int file_index) {
  const std::size_t fi = static_cast<std::size_t>(file_index);
  if (file_index < 0 || fi >= files.handle.size() || fi >= slot_table.size() ||
      !files.handle[fi])
    KODRA_FAIL(kUnit, "(file_index>=0)&&(file_index<hash_file_count)");
  std::FILE* f = files.handle[fi];
  current_file = file_index;
  current_name = &files.name[fi];
  // A reference, so filling an empty slot below changes the table itself.
  uint64_t& entry = slot_table[fi][current_slot];

  if (entry == kEndOfChain) {
    const int64_t position = file_end[fi];
    entry = static_cast<uint64_t>(position);
    form_store_write_record(f, position, kEndOfChain, rows, k, n, labels);
    return 0;
  }

  uint64_t current = entry;
  for (;;) {
    uint8_t link[8];
    seek_to(f, static_cast<int64_t>(current));
    read_exact(f, link, sizeof link);
    // Taken before the comparison, which moves the file position past the link.
    const uint64_t next = get_u64(link);
    if (compare_stored_form(f, rows, k, n, labels) == 1) return 1;
    if (next == kEndOfChain) break;
    // Records are appended, so a chain only runs forward inside the file.
    if (next <= current || next >= static_cast<uint64_t>(file_end[fi]))
      KODRA_FAIL(kUnit, "(next>current)&&(next<file_end)");
    current = next;
  }
  const int64_t position = file_end[fi];
  form_store_write_record(f, position, kEndOfChain, rows, k, n, labels);
  // The new record is written before its predecessor points to it, so a link never names a
  // position still empty. Here `current` is the last record of the chain.
  form_store_write_link(f, static_cast<int64_t>(current), static_cast<uint64_t>(position));
  return 0;
}

// Returns 1 for a new form and 0 for a known one. canon_rows, canon_cols and canon_cert must come
// from the search on the present `mat`.
int store_canonical_form(store_files& files, int mode) {
  check_sizes();
  if (!slot_table_shaped()) KODRA_FAIL(kUnit, "slot_table.m==hash_file_count");
  const int32_t m = mat.m;
  const int32_t n = mat.n;
  check_search_results(m, n);
  // Rounds up to whole 64-bit words: 64 columns take 1 word, 65 take 2.
  const int32_t words = (n - 1) / 64 + 1;

  // The bit-position table covers the row and 64 spare positions, as before
  // every packing.
  imat_init(bitpos, 1, n + 64, 2);
  if (bitpos.marker == 3) bitpos_init();

  const uint64_t cert = canon_cert;
  uint64_t g = 0;
  const bool by_positions = rows_by_positions(m, n);
  const bool sparse = mat_is_sparse();
  // The canonical positions of the ones of every canonical row, increasing:
  // the record of a large matrix, and the packing of a matrix held by its
  // incidences.
  if (by_positions || sparse) {
    std::vector<int32_t> position_of;
    checked_assign(position_of, static_cast<uint64_t>(n) + 1, 0, "NULL==r");
    // Inverts canon_cols: if canonical place 3 holds original column 7, position_of[7] is 3.
    for (int32_t j = 1; j <= n; ++j) position_of[static_cast<std::size_t>(canon_cols.elements[j])] = j;
    // m + 2 entries, because rows count from 1 and row m needs its end at index m + 1. The zero
    // fill supplies the start of row 1.
    checked_assign(canon_row_start, static_cast<uint64_t>(m) + 2, 0, "NULL==r");
    canon_row_pos.clear();
    for (int32_t i = 1; i <= m; ++i) {
      const int32_t r = canon_rows.elements[i];
      const std::size_t first = canon_row_pos.size();
      if (sparse) {
        for (int32_t p = mat_row_start[r]; p < mat_row_start[r + 1]; ++p)
          canon_row_pos.push_back(position_of[static_cast<std::size_t>(mat_row_cols[p])]);
        // Incidences follow the original columns, so their canonical positions come out unordered.
        // Both the packing and the record comparison need them increasing; the dense branch gets
        // that from its loop over j.
        std::sort(canon_row_pos.begin() + static_cast<std::ptrdiff_t>(first), canon_row_pos.end());
      } else {
        const uint8_t* source = mat.a[r];
        for (int32_t j = 1; j <= n; ++j)
          if (source[canon_cols.elements[j]] == 1) canon_row_pos.push_back(j);
      }
      canon_row_start[i + 1] = static_cast<int32_t>(canon_row_pos.size());
    }
  }
  // The hash takes the words straight from the positions, so canon_row_bytes is not filled. It is
  // still passed on below, but the writer and the comparison do not read it for such a matrix.
  if (by_positions) {
    for (int32_t i = 1; i <= m; ++i) {
      const int32_t b = canon_row_start[i];
      const int32_t count = canon_row_start[i + 1] - b;
      int32_t k = 0;
      for (int32_t t = 1; t <= words; ++t)
        mix_word(g, i, t, word_from_positions(canon_row_pos.data() + b, count, k, t), cert);
    }
  } else {
    // Pack each canonical row, mix it into the hash and keep its bytes.
    // (8 bytes per word: the rows need no more columns than that)
    qmat_init(canon_row_bytes, m, 8 * words, 2);
    std::vector<uint64_t> packed;
    checked_assign(packed, static_cast<uint64_t>(words) + 1, uint64_t{0}, "NULL==r");
    for (int32_t i = 1; i <= m; ++i) {
      std::fill(packed.begin(), packed.end(), 0);
      if (sparse) {
        const int32_t b = canon_row_start[i];
        const int32_t count = canon_row_start[i + 1] - b;
        int32_t k = 0;
        for (int32_t t = 1; t <= words; ++t)
          packed[static_cast<std::size_t>(t)] = word_from_positions(canon_row_pos.data() + b, count, k, t);
      } else {
        const uint8_t* source = mat.a[canon_rows.elements[i]];
        for (int32_t j = 1; j <= n; ++j)
          if (source[canon_cols.elements[j]] == 1) packed[static_cast<std::size_t>(coord_word(j))] |= coord_mask(j);
      }
      for (int32_t t = 1; t <= words; ++t) {
        const uint64_t word = packed[static_cast<std::size_t>(t)];
        mix_word(g, i, t, word, cert);
        // Lowest byte first, with columns from 1: byte 0 of word 2 goes to column 9. The record
        // later takes just the first row_byte_count(n) of them.
        for (int b = 0; b < 8; ++b) canon_row_bytes.a[i][8 * (t - 1) + b + 1] = static_cast<uint8_t>(word >> (8 * b));
      }
    }
  }

  const uint32_t low = static_cast<uint32_t>(g);
  const uint32_t high = static_cast<uint32_t>(g >> 32);
  uint32_t file = low % static_cast<uint32_t>(hash_file_count);
  // With low = 100, high = 5, 11 files and 30000 slots, file is 1 and the slot is (97 + 13) %
  // 30000 = 110. Forms that share a slot by chance are told apart by the full comparison.
  current_slot = ((high ^ low) + 13u * file) % hash_table_size;
  // Other modes keep everything in file 0. The slot was computed before this, so it still contains
  // the share of the original file number.
  if (mode != 1) file = 0;

  // Values and labels of the record.
  const int32_t width = m + n;
  imat& lab = imat_init(form_labels.rows, 1, width, 2);
  form_labels.mode = 2;
  // Without invariants this line stays zero, so it compares equal for all forms.
  for (int32_t j = 0; j < width; ++j) lab.a[0][j] = 0;
  if (point_labels && !invt.pointnum) invt_allocate();
  for (int32_t j = 1; j <= n; ++j) {
    const int32_t column = canon_cols.elements[j];
    // Entry j - 1 names the original column, or its point number, that stands at canonical place
    // j; the rows follow from index n.
    lab.a[1][j - 1] = point_labels ? invt.pointnum[column] : column;
  }
  for (int32_t i = 1; i <= m; ++i) lab.a[1][n + i - 1] = canon_rows.elements[i];
  // Column invariants go into the compared line, so columns with different values keep two forms
  // apart. Mode 1 leaves the map out of the record.
  if (invt_on == 1) {
    if (!invt.invcolval) invt_allocate();
    form_labels.mode = 1;
    for (int32_t j = 1; j <= n; ++j) lab.a[0][j - 1] = invt.invcolval[canon_cols.elements[j]];
  }
  if (keep_labels) {
    form_labels.mode = 2;
    invt_on = 1;
  }

  const int found = lookup_or_insert_form(files, canon_row_bytes, m, n, form_labels,
                                          static_cast<int>(file));
  // Turns the lookup's answer round: found means nothing new, hence 0.
  return found == 1 ? 0 : 1;
}

int store_canonical_form(int mode) { return store_canonical_form(form_files, mode); }

}  // namespace kodra
