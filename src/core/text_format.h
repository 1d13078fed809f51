// The matrix text format and its readers.
//
// A file holds any number of blocks, each opened by '?'; text between blocks
// (anything without a '?') is skipped by the callers. After its '?' a block
// has a header -- three decimal numbers m (rows), n (columns) and q (field
// size), separated by any white space, line ends included -- whose rest of
// line is the block's label, then m row lines. A row line is either in digit
// form (no comma: the first n characters are the entries) or in comma form
// (exactly n commas: the entries are the texts before them).
//
// Every fault of a block (unreadable header, m < 1 or n < 1, a field size
// this system has no tables for, end of file inside the block, a malformed
// row) ends the run with the assertion report (unit cons_str), after a
// console line that says what is wrong and, when the block was read through
// a block_reader, names the block by its ordinal and the line of its '?'.
// The reader checks every row before it shapes the record or switches the
// field tables, so a faulty block never leaves half-changed state behind.
//
// Memory stays bounded by the block's size whatever the lines hold: the
// label keeps at most 55 characters while it is read, a row keeps its first
// n entries, and the rest of an over-long line is read and dropped character
// by character (its commas still counted), never buffered. Nothing is taken
// ahead of the text: a header that promises more rows or columns than the
// file holds costs memory only for the lines that are really there.
#pragma once

#include <cstdio>
#include <string>

#include "core/records.h"

namespace kodra {

// Reads one block whose '?' the caller has already consumed: shapes `record`
// to m x n over q, fills rows 1..m, sets k := m and the label, and switches
// the field tables to q. The ordinal field is left to the caller.
void read_qmat(std::FILE* f, qmat& record);

// The blocks of one text file in order, with the count of blocks and of
// lines read so far for the console line of a faulty block.
struct block_reader {
  std::FILE* f = nullptr;
  int32_t blocks = 0;  // blocks read so far: the ordinal of the last one
  int64_t line = 1;    // line of the next unread character
  // Set by the caller: a block whose header gives 0 rows (n >= 1 and a field
  // size as for any block) is no fault. Its header line is read, `empty` is
  // set and the record and the field tables are left as they were, so the
  // caller can skip the block and go on.
  bool empty_ok = false;
  bool empty = false;  // the last block read had 0 rows (only with empty_ok)
  // Set by the caller: a block whose field size has no tables (q neither a
  // prime nor a prime power up to 64) is no fault either. Its header line is
  // read, `other_q` is set and the record and the field tables are left as
  // they were; its rows are passed over by the next read.
  bool other_q_ok = false;
  bool other_q = false;       // the last block read had such a q (only with other_q_ok)
  int32_t other_q_size = 0;  // and this is that q
};

// Skips the text up to the next '?' and reads the block after it into
// `record`, as read_qmat does; a fault names the block (ordinal in.blocks + 1
// and the line of its '?'). False, with nothing read, at the end of the file.
bool read_next_qmat(block_reader& in, qmat& record);

// Reads up to and including the next '?' of f; false when the file ends
// first (for walks that pass over blocks without reading them).
bool skip_to_next_block(std::FILE* f);

// Older readers kept for completeness (no program calls them). After the
// header they take n single characters per row: '0'..'9' give 0..9 and any
// other character repeats the last value read (0 before the first).
void read_qmat_old(std::FILE* f, qmat& record);
void read_imat_old(std::FILE* f, imat& record);

// Reads the rest of the current line of `f` into `line`, without its line end
// and without one carriage return before it (CRLF files read the same).
// False when the file ended before any character. The whole line is kept:
// for console lines and other text of bounded length, not for block rows.
bool read_text_line(std::FILE* f, std::string& line);

}  // namespace kodra
