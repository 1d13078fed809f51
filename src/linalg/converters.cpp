/*
 * Turns each matrix block of a text file into a derived matrix and appends it to a second file.
 * One shared loop reads and numbers the blocks, while the callable it is given does the algebra,
 * sets the row count and returns the matrix to write. The entry points differ only in that
 * callable: two fill the loop's result matrix, the reduced form is written straight from the
 * shared rref_work.
 */
#include "linalg/converters.h"

#include <cstdio>

#include "core/file_checks.h"
#include "core/text_format.h"
#include "core/init.h"
#include "core/records.h"
#include "core/writers.h"
#include "linalg/rank.h"

namespace kodra {
namespace {

// Applies `transform`(block, result) to every block of `path` and appends
// the rows it names of the record it returns to path + "r".
template <class Transform>
void convert_file(const std::string& path, Transform transform) {
  init_globals();
  std::FILE* input = open_readable_file(path);
  if (input == nullptr) {
    std::printf("File with name %s do not exist\n", path.c_str());
    return;
  }
  const std::string output = path + "r";
  qmat block, result;
  int count = 0;
  block_reader blocks{input};
  while (read_next_qmat(blocks, block)) {
    count += 1;
    block.number = count;
    int rows = 0;
    const qmat& written = transform(block, result, rows);
    write_infsets_and_mat(output, written, rows, count);
  }
  std::fclose(input);
  qmat_free(result);
  qmat_free(block);
}

}  // namespace

void file_systematic_forms(const std::string& path) {
  convert_file(path, [](const qmat& block, qmat& result, int& rows) -> const qmat& {
    rows = qmat_systematic(result, block);
    return result;
  });
}

void file_rref_forms(const std::string& path) {
  convert_file(path, [](const qmat& block, qmat&, int& rows) -> const qmat& {
    rows = qmat_rank(rref_work, block);
    return rref_work;
  });
}

void file_parity_check(const std::string& path) {
  convert_file(path, [](const qmat& block, qmat& result, int& rows) -> const qmat& {
    // qmat_dual returns the rank of the block, not the size of its result: with n = 7 and rank 4,
    // 3 rows are written.
    rows = block.n - qmat_dual(result, block);
    return result;
  });
}

}  // namespace kodra
