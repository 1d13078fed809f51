// The corpus of canonical-search results: matrices made from seeds (or read
// from matrix files), and one line of results per matrix, so that the results
// of one version of the search can be recorded and compared with another's.
//
// A result line holds everything a search returns: canon_cert, the exact
// group order, its factors, the number of generators, and SHA-256 digests
// (first 16 hex digits) of the canonical matrix, of the row and column orders
// (canon_rows, canon_cols), of the generators (column and row maps) and of the
// column orbits.
//
// Matrix files (tests/canon/corpus/*.mat) hold blocks of this form; lines
// starting with '#' are comments:
//   matrix M N
//   colours C1 ... CN        (optional: initial column colours in 1..N,
//                             searched in mode 1; without it, mode 0)
//   M rows of N digits       (only 1 is an incidence; blanks are ignored)
#pragma once

#include <string>
#include <vector>

#include "support/structures.h"

namespace kodra_test {

struct corpus_entry {
  std::string id;            // "gen <spec>" or "file <name> <block>"
  Matrix M;
  std::vector<int> colours;  // empty: mode 0
};

// The specs of the generated part of the corpus, in recording order.
std::vector<std::string> corpus_generated_specs();
// The matrix of a spec of corpus_generated_specs(); id = "gen " + spec.
corpus_entry corpus_build(const std::string& spec);
// The blocks of a matrix file, ids "file <name> 1", "file <name> 2", ...;
// `error` gets a message (and the result is empty) when the file is malformed.
std::vector<corpus_entry> corpus_read_file(const std::string& path, const std::string& name,
                                           std::string& error);

// How the entry is put to the search: `mat` in byte rows, `mat` held by its
// incidences, or byte rows with the node invariant summed term by term.
enum class corpus_form { bytes, incidences, terms };

// Runs mat_canonize on the entry and returns its result line (without the id).
std::string corpus_result(const corpus_entry& e, corpus_form form = corpus_form::bytes);

// Lowercase hex SHA-256 of `data`.
std::string sha256_hex(const std::string& data);

}  // namespace kodra_test
