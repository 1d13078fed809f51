/*
 * Turns one-line specs and matrix text files into test matrices, runs the canonizer on them and
 * condenses its results into one line of text. corpus_generated_specs lists the specs,
 * corpus_build parses a spec into a matrix with optional column colours, and corpus_read_file
 * yields the same kind of entry from a file. corpus_result loads an entry into the global matrix,
 * calls mat_canonize and hashes the global results with sha256_hex, so its calls share state and
 * must not overlap. Seeds come from the numbers in the spec alone.
 */
#include "support/corpus.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <map>
#include <random>
#include <sstream>

#include "canon/canon.h"
#include "canon/search.h"
#include "core/records.h"
#include "core/shared_state.h"

namespace kodra_test {

// ---------------------------------------------------------------- SHA-256 ---

std::string sha256_hex(const std::string& data) {
  static const uint32_t k[64] = {
      0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
      0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
      0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
      0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
      0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
      0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
      0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
      0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2};
  uint32_t h[8] = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a, 0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};
  std::string msg = data;
  // Taken from data, not msg, because the length field counts the bits before padding.
  const uint64_t bits = static_cast<uint64_t>(data.size()) * 8;
  // One 0x80 byte, zeros up to 56 modulo 64 and 8 length bytes fill whole blocks: 3 bytes of input
  // give 64, while 56 bytes give 128, as the marker leaves no room for the length in the first
  // block.
  msg.push_back(static_cast<char>(0x80));
  while (msg.size() % 64 != 56) msg.push_back('\0');
  for (int i = 7; i >= 0; --i) msg.push_back(static_cast<char>((bits >> (8 * i)) & 0xff));
  auto rotr = [](uint32_t x, int n) { return (x >> n) | (x << (32 - n)); };
  for (std::size_t off = 0; off < msg.size(); off += 64) {
    uint32_t w[64];
    for (int i = 0; i < 16; ++i) {
      w[i] = 0;
      // The cast to uint8_t keeps a byte of 0x80 or more from being sign-extended where char is
      // signed, which would set the upper bits of w[i].
      for (int b = 0; b < 4; ++b) w[i] = (w[i] << 8) | static_cast<uint8_t>(msg[off + 4 * i + b]);
    }
    for (int i = 16; i < 64; ++i) {
      const uint32_t s0 = rotr(w[i - 15], 7) ^ rotr(w[i - 15], 18) ^ (w[i - 15] >> 3);
      const uint32_t s1 = rotr(w[i - 2], 17) ^ rotr(w[i - 2], 19) ^ (w[i - 2] >> 10);
      w[i] = w[i - 16] + s0 + w[i - 7] + s1;
    }
    uint32_t a = h[0], b = h[1], c = h[2], d = h[3], e = h[4], f = h[5], g = h[6], hh = h[7];
    for (int i = 0; i < 64; ++i) {
      // t1 and t2 are both formed from the old eight values; the shift below then runs from hh
      // down to a, so that no value is overwritten before it is copied.
      const uint32_t t1 = hh + (rotr(e, 6) ^ rotr(e, 11) ^ rotr(e, 25)) + ((e & f) ^ (~e & g)) + k[i] + w[i];
      const uint32_t t2 = (rotr(a, 2) ^ rotr(a, 13) ^ rotr(a, 22)) + ((a & b) ^ (a & c) ^ (b & c));
      hh = g;
      g = f;
      f = e;
      e = d + t1;
      d = c;
      c = b;
      b = a;
      a = t1 + t2;
    }
    h[0] += a, h[1] += b, h[2] += c, h[3] += d, h[4] += e, h[5] += f, h[6] += g, h[7] += hh;
  }
  char out[65];
  for (int i = 0; i < 8; ++i) std::snprintf(out + 8 * i, 9, "%08x", h[i]);
  return std::string(out, 64);
}

// ------------------------------------------------------------------ specs ---

namespace {

// Parameters are written in the order given, as in "random m=3 n=4 d=25 s=2". corpus_build accepts
// them in any order, but the text is also part of the entry's id, so reordering them renames the
// entry.
std::string spec(const std::string& family, const std::vector<std::pair<std::string, int>>& params) {
  std::string s = family;
  for (const auto& [key, value] : params) s += " " + key + "=" + std::to_string(value);
  return s;
}

}  // namespace

// In a spec s is the seed, t = 1 asks for the transpose and a non-zero k for column colours. A
// family added here needs its own branch in corpus_build, where an unknown name gives an empty
// matrix.
std::vector<std::string> corpus_generated_specs() {
  std::vector<std::string> out;
  auto add = [&](const std::string& family, const std::vector<std::pair<std::string, int>>& params) {
    out.push_back(spec(family, params));
  };
  // Random matrices of several shapes and densities (percent).
  const std::vector<std::array<int, 2>> shapes = {{1, 1},   {1, 5},   {2, 2},   {3, 4},   {4, 3},
                                                  {5, 5},   {6, 9},   {9, 6},   {8, 8},   {10, 12},
                                                  {12, 10}, {14, 14}, {16, 16}, {20, 30}, {30, 20},
                                                  {24, 24}, {40, 40}, {12, 120}, {60, 8}};
  for (const auto& [m, n] : shapes)
    for (int d : {10, 25, 50, 75, 90})
      for (int s = 1; s <= 5; ++s) add("random", {{"m", m}, {"n", n}, {"d", d}, {"s", s}});
  // Random with initial column colours: k colours drawn at random (k = -1:
  // all columns of distinct colours).
  const std::vector<std::array<int, 2>> coloured = {{3, 4},   {5, 5},   {6, 9},   {8, 8},  {10, 12},
                                                    {16, 16}, {20, 30}, {30, 20}, {12, 120}};
  // k does not enter the matrix seed, so random_matrix gets the same arguments as for the
  // uncoloured spec with equal m, n, d and s; the two entries differ in their colours.
  for (const auto& [m, n] : coloured)
    for (int d : {25, 50})
      for (int k : {2, 3, -1})
        for (int s = 1; s <= 4; ++s) add("random", {{"m", m}, {"n", n}, {"d", d}, {"k", k}, {"s", s}});
  // Entries 0, 1 and 2 (only 1 is an incidence).
  for (const auto& [m, n] : std::vector<std::array<int, 2>>{{4, 4}, {6, 6}, {8, 10}, {12, 12}})
    for (int s = 1; s <= 5; ++s) add("entries012", {{"m", m}, {"n", n}, {"s", s}});
  // Many interchangeable columns: copies of the columns of a random base.
  const std::vector<std::array<int, 3>> twins = {{4, 3, 12},   {6, 5, 20},   {8, 10, 40}, {12, 20, 60},
                                                 {12, 60, 200}, {20, 40, 100}, {3, 8, 64}};
  for (const auto& [m, base, n] : twins)
    for (int k : {0, 2})
      for (int s = 1; s <= 5; ++s) add("twins", {{"m", m}, {"base", base}, {"n", n}, {"k", k}, {"s", s}});
  // Regular bipartite.
  for (int n : {4, 6, 8, 10, 15, 20, 30, 50, 80})
    for (int d : {1, 2, 3, 4})
      for (int s = 1; s <= 3; ++s) add("regular", {{"n", n}, {"d", d}, {"s", s}});
  for (int n : {10, 20, 30})
    for (int s = 1; s <= 3; ++s) add("regular", {{"n", n}, {"d", 3}, {"k", 2}, {"s", s}});
  // Steiner triple systems by hill-climbing (t = 1: triples as rows).
  for (int v : {7, 9, 13, 15, 19, 21})
    for (int s = 1; s <= 5; ++s) add("sts", {{"v", v}, {"s", s}});
  for (int v : {25, 27})
    for (int s = 1; s <= 2; ++s) add("sts", {{"v", v}, {"s", s}});
  for (int v : {13, 15, 19, 21})
    for (int s = 1; s <= 3; ++s) add("sts", {{"v", v}, {"t", 1}, {"s", s}});
  // Steiner triple systems of Bose and Skolem, and of PG(d, 2).
  for (int v : {7, 9, 13, 15, 19, 21, 25, 27, 31, 33})
    for (int s = 0; s <= 1; ++s) add("bose", {{"v", v}, {"s", s}});
  for (int d = 2; d <= 4; ++d)
    for (int s = 0; s <= 1; ++s) add("pgd", {{"d", d}, {"s", s}});
  // Projective and affine planes, relabelled by seed s (0: as built).
  for (int q : {2, 3, 4, 5, 7, 8, 9})
    for (int s = 0; s <= 3; ++s) add("pg", {{"q", q}, {"s", s}});
  for (int q : {2, 3, 4, 5}) add("pg", {{"q", q}, {"t", 1}, {"s", 1}});
  for (int q : {3, 4, 5})
    for (int s = 1; s <= 2; ++s) add("pg", {{"q", q}, {"k", 2}, {"s", s}});
  for (int q : {2, 3, 4, 5, 7})
    for (int s = 0; s <= 1; ++s) add("ag", {{"q", q}, {"s", s}});
  // Small classics and direct sums.
  for (int s = 0; s <= 2; ++s) add("petersen", {{"s", s}});
  for (int s = 0; s <= 1; ++s) add("golay", {{"s", s}});
  // k counts the copies here, and corpus_build also takes it as the number of colours: k = 3 gives
  // three planes with columns coloured from 1..3.
  for (int k = 1; k <= 4; ++k) add("fanos", {{"k", k}, {"s", k}});
  for (int s = 1; s <= 5; ++s) add("mixed", {{"s", s}});
  // Identity, all ones, zero.
  for (int n : {1, 2, 3, 5, 8, 13, 21, 34, 50})
    for (int s = 0; s <= 1; ++s) add("identity", {{"n", n}, {"s", s}});
  for (int s = 1; s <= 3; ++s) add("identity", {{"n", 10}, {"k", 3}, {"s", s}});
  for (const auto& [m, n] : std::vector<std::array<int, 2>>{
           {1, 1}, {1, 2}, {1, 5}, {1, 10}, {1, 40}, {1, 100}, {3, 4}, {4, 3}, {6, 6}, {2, 50}})
    add("ones", {{"m", m}, {"n", n}});
  for (const auto& [m, n] : std::vector<std::array<int, 2>>{{1, 1}, {3, 4}, {5, 2}}) add("zero", {{"m", m}, {"n", n}});
  // A few larger ones: deep paths, many generators, long refinements.
  add("regular", {{"n", 200}, {"d", 3}, {"s", 1}});
  add("random", {{"m", 12}, {"n", 400}, {"d", 50}, {"s", 1}});
  add("random", {{"m", 12}, {"n", 400}, {"d", 50}, {"k", 3}, {"s", 2}});
  add("twins", {{"m", 20}, {"base", 150}, {"n", 600}, {"k", 0}, {"s", 1}});
  add("sts", {{"v", 31}, {"s", 1}});
  add("ones", {{"m", 1}, {"n", 300}});
  add("identity", {{"n", 120}, {"s", 1}});
  add("pg", {{"q", 11}, {"s", 1}});
  return out;
}

namespace {

Matrix twins_matrix(int m, int base, int n, uint32_t seed) {
  Matrix B = random_matrix(m, base, 0.5, seed);
  std::mt19937 gen(seed + 101);
  Matrix M(static_cast<std::size_t>(m), std::vector<uint8_t>(static_cast<std::size_t>(n), 0));
  for (int j = 0; j < n; ++j) {
    // The output of mt19937 is fixed by the C++ standard, while the standard distributions may
    // differ between libraries, so a plain remainder draws the same column numbers on each
    // platform.
    const int from = static_cast<int>(gen() % static_cast<uint32_t>(base));
    for (int i = 0; i < m; ++i)
      M[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)] =
          B[static_cast<std::size_t>(i)][static_cast<std::size_t>(from)];
  }
  return M;
}

Matrix entries012(int m, int n, uint32_t seed) {
  std::mt19937 gen(seed);
  Matrix M(static_cast<std::size_t>(m), std::vector<uint8_t>(static_cast<std::size_t>(n), 0));
  for (auto& row : M)
    for (auto& x : row) x = static_cast<uint8_t>(gen() % 3u);
  return M;
}

// k > 0: colours drawn from 1..k; k = -1: a random permutation of 1..n.
std::vector<int> colours_for(int n, int k, uint32_t seed) {
  std::mt19937 gen(seed ^ 0x9e3779b9u);
  std::vector<int> c(static_cast<std::size_t>(n));
  if (k > 0) {
    for (auto& x : c) x = 1 + static_cast<int>(gen() % static_cast<uint32_t>(k));
  } else {
    for (int i = 0; i < n; ++i) c[static_cast<std::size_t>(i)] = i + 1;
    // Place i swaps with one of the places 0..i, itself included, so c stays a permutation of 1..n
    // and no two columns share a colour.
    for (int i = n - 1; i > 0; --i) std::swap(c[static_cast<std::size_t>(i)], c[gen() % static_cast<uint32_t>(i + 1)]);
  }
  return c;
}

}  // namespace

// A missing parameter reads as 0, a repeated one takes its last value, and a token without '=' is
// skipped. std::stoi throws on a value that does not start with a number. An unknown family leaves
// both M and the colours empty.
corpus_entry corpus_build(const std::string& s) {
  corpus_entry e;
  e.id = "gen " + s;
  std::istringstream in(s);
  std::string family, tok;
  in >> family;
  std::map<std::string, int> p;
  while (in >> tok) {
    const std::size_t eq = tok.find('=');
    if (eq != std::string::npos) p[tok.substr(0, eq)] = std::stoi(tok.substr(eq + 1));
  }
  auto get = [&](const char* key) { return p.count(key) ? p[key] : 0; };
  const uint32_t seed = static_cast<uint32_t>(get("s"));
  Matrix M;
  if (family == "random") {
    // The sum wraps modulo 2^32. For m=3 n=4 d=25 s=1 it is 1000003 + 23757 + 418916 + 25 =
    // 1442701, so shape and density change the seed as well as s.
    M = random_matrix(get("m"), get("n"), get("d") / 100.0, 1000003u * seed + 7919u * static_cast<uint32_t>(get("m")) +
                                                                 104729u * static_cast<uint32_t>(get("n")) +
                                                                 static_cast<uint32_t>(get("d")));
  } else if (family == "entries012") {
    M = entries012(get("m"), get("n"), seed * 31u + static_cast<uint32_t>(get("m") * 1000 + get("n")));
  } else if (family == "twins") {
    M = twins_matrix(get("m"), get("base"), get("n"), seed * 7u + static_cast<uint32_t>(get("n")));
  } else if (family == "regular") {
    M = random_regular_bipartite(get("n"), get("d"), seed * 17u + static_cast<uint32_t>(get("n") * 10 + get("d")));
  } else if (family == "sts") {
    M = random_steiner_triple_system(get("v"), seed * 13u + static_cast<uint32_t>(get("v")));
  } else if (family == "bose") {
    M = steiner_triple_system(get("v"));
  } else if (family == "pgd") {
    M = pg2_lines_of_pgd(get("d"));
  } else if (family == "pg") {
    M = pg2_incidence(get("q"));
  } else if (family == "ag") {
    M = ag2_incidence(get("q"));
  } else if (family == "petersen") {
    M = petersen_vertex_edge();
  } else if (family == "golay") {
    M = golay_octads();
  } else if (family == "fanos") {
    M = direct_sum(std::vector<Matrix>(static_cast<std::size_t>(get("k")), fano_plane()));
  } else if (family == "mixed") {
    // Only the 4 x 5 random block depends on the seed; the other blocks vary through the
    // relabelling below.
    M = direct_sum({fano_plane(), identity_matrix(3), petersen_vertex_edge(), random_matrix(4, 5, 0.5, seed)});
  } else if (family == "identity") {
    M = identity_matrix(get("n"));
  } else if (family == "ones") {
    M = all_ones(get("m"), get("n"));
  } else if (family == "zero") {
    M.assign(static_cast<std::size_t>(get("m")), std::vector<uint8_t>(static_cast<std::size_t>(get("n")), 0));
  }
  // This must come before the colours: they are counted by M[0].size(), which after the transpose
  // is the former number of rows.
  if (get("t") == 1) M = transpose(M);
  // Structured families are relabelled by their seed (the random ones are
  // random already).
  const bool structured = family != "random" && family != "entries012" && family != "twins" &&
                          family != "regular" && family != "sts";
  // The multiplier is odd, so different seeds stay different modulo 2^32.
  if (structured && seed != 0) M = permute_randomly(M, seed * 2654435761u);
  e.M = M;
  // A negative k passes the test too and asks for distinct colours. The check for an empty M
  // protects M[0].
  if (get("k") != 0 && !M.empty()) e.colours = colours_for(static_cast<int>(M[0].size()), get("k"), seed + 5u);
  return e;
}

// On failure the result is empty, even if earlier matrices were read, and error says why. On
// success error is left as it was, so a caller that tests it should clear it first. A file without
// matrices gives no entries and no error.
std::vector<corpus_entry> corpus_read_file(const std::string& path, const std::string& name, std::string& error) {
  std::vector<corpus_entry> out;
  std::ifstream f(path);
  if (!f) {
    error = "cannot open " + path;
    return {};
  }
  std::string line;
  int lineno = 0;
  // Blank lines and # lines are skipped inside a matrix as well, but lineno counts them, so that a
  // message names the real line of the file.
  auto next_line = [&](std::string& into) {
    while (std::getline(f, into)) {
      ++lineno;
      const std::size_t first = into.find_first_not_of(" \t\r");
      if (first == std::string::npos || into[first] == '#') continue;
      return true;
    }
    return false;
  };
  auto fail = [&](const std::string& what) {
    error = path + ":" + std::to_string(lineno) + ": " + what;
    return std::vector<corpus_entry>{};
  };
  while (next_line(line)) {
    std::istringstream head(line);
    std::string word;
    int m = 0, n = 0;
    if (!(head >> word >> m >> n) || word != "matrix" || m < 1 || n < 1) return fail("expected 'matrix M N'");
    corpus_entry e;
    e.id = "file " + name + " " + std::to_string(out.size() + 1);
    e.M.assign(static_cast<std::size_t>(m), std::vector<uint8_t>(static_cast<std::size_t>(n), 0));
    int row = 0;
    while (row < m) {
      if (!next_line(line)) return fail("the matrix ends early");
      std::istringstream words(line);
      std::string first;
      words >> first;
      if (first == "colours") {
        // A second colours line is caught because the first one left e.colours non-empty, N being
        // at least 1. The line does not advance row, so M rows must still follow.
        if (row != 0 || !e.colours.empty()) return fail("colours must come before the rows, once");
        int c = 0;
        while (words >> c) {
          if (c < 1 || c > n) return fail("colour outside 1..N");
          e.colours.push_back(c);
        }
        if (static_cast<int>(e.colours.size()) != n) return fail("N colours needed");
        continue;
      }
      int col = 0;
      // Blanks are optional: "0 1 1" and "011" are the same row. col is tested before the store,
      // which keeps a long row from writing past column N; a short one fails after the loop.
      for (char ch : line) {
        if (ch == ' ' || ch == '\t' || ch == '\r') continue;
        if (ch < '0' || ch > '9' || col >= n) return fail("a row must have N digits");
        e.M[static_cast<std::size_t>(row)][static_cast<std::size_t>(col++)] = static_cast<uint8_t>(ch - '0');
      }
      if (col != n) return fail("a row must have N digits");
      ++row;
    }
    out.push_back(std::move(e));
  }
  return out;
}

// ---------------------------------------------------------------- results ---

namespace {

// Four bytes, lowest first, whatever the byte order of the machine: 258 becomes 2, 1, 0, 0. The
// fixed width keeps neighbouring numbers apart in the digest.
void put(std::string& s, int32_t x) {
  for (int b = 0; b < 4; ++b) s.push_back(static_cast<char>((static_cast<uint32_t>(x) >> (8 * b)) & 0xff));
}

std::string digest(const std::string& s) { return sha256_hex(s).substr(0, 16); }

}  // namespace

std::string corpus_result(const corpus_entry& e, corpus_form how) {
  using namespace kodra;
  if (how == corpus_form::incidences)
    load_into_mat_by_incidences(e.M);
  else
    load_into_mat(e.M);
  // Set for this one run and put back to 0 after mat_canonize, so that a terms run does not carry
  // over into later calls.
  node_sums_by_terms = how == corpus_form::terms ? 1 : 0;
  const int m = mat.m, n = mat.n;
  int mode = 0;
  if (!e.colours.empty()) {
    imat_init(col_colours, 0, n, 2);
    for (int c = 1; c <= n; ++c) col_colours.a[0][c] = e.colours[static_cast<std::size_t>(c - 1)];
    mode = 1;
  }
  mat_canonize(mode);
  node_sums_by_terms = 0;

  std::string form, labels, gens, orbits, factors;
  // canon_rows and canon_cols give for each canonical place an original row or column counted from
  // 1, hence the - 1. Entries are taken from e.M, so values other than 0 and 1 enter the digest as
  // they are.
  for (int i = 1; i <= m; ++i)
    for (int k = 1; k <= n; ++k)
      form.push_back(static_cast<char>(e.M[static_cast<std::size_t>(canon_rows.elements[i] - 1)]
                                          [static_cast<std::size_t>(canon_cols.elements[k] - 1)]));
  for (int k = 1; k <= n; ++k) put(labels, canon_cols.elements[k]);
  for (int i = 1; i <= m; ++i) put(labels, canon_rows.elements[i]);
  // Each generator is written as its column images followed by its row images. The digest
  // therefore depends on which generators were found and in what order, not just on the group they
  // generate.
  for (int j = 1; j <= ngens; ++j) {
    for (int c = 1; c <= n; ++c) put(gens, perm_image(col_gens, j, c));
    for (int r = 1; r <= m; ++r) put(gens, perm_image(row_gens, j, r));
  }
  put(orbits, col_orbits.ncells);
  for (int i = 1; i <= col_orbits.ncells; ++i) {
    put(orbits, col_orbits.start[i]);
    put(orbits, col_orbits.size[i]);
  }
  for (int k = 1; k <= n; ++k) put(orbits, col_orbits.elements[k]);
  for (int i = 1; i <= aut_nfactors; ++i) put(factors, static_cast<int32_t>(aut_factors[i]));

  std::string order = aut_order_text();
  // Up to 40 characters the order stays readable in full; a longer one is replaced by its digest
  // and its length, which still shows the magnitude.
  if (order.size() > 40) order = "sha:" + digest(order) + "/" + std::to_string(order.size());
  // The parts are hashed separately, so when two results differ the text shows which of them
  // changed.
  return "cert=" + std::to_string(canon_cert) + " order=" + order + " factors=" + std::to_string(aut_nfactors) + ":" +
         digest(factors) + " ngens=" + std::to_string(ngens) + " form=" + digest(form) + " labels=" + digest(labels) +
         " gens=" + digest(gens) + " orbits=" + digest(orbits);
}

}  // namespace kodra_test
