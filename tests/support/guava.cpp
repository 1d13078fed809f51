/*
 * Writes GAP scripts as text, runs them in a scratch folder and reads the printed numbers back. A
 * script first defines the element list e, then the matrix M that looks its entries up in e, so
 * the two pieces must be joined in that order. Failure of the GAP process shows up as empty
 * output, which guava_weight_distributions passes on as an empty result.
 */
#include "support/guava.h"

#include <cstdlib>
#include <sstream>

#include "support/run_binary.h"

namespace kodra_test {
namespace {

// The primitive polynomial of the system's GF(p^m), coefficients from x^0;
// empty for a prime field.
std::vector<int> primitive_polynomial(int q) {
  // Lowest coefficient first: {2, 1, 1} for q = 9 is 2 + x + x^2 over GF(3).
  switch (q) {
    case 4: return {1, 1, 1};
    case 8: return {1, 1, 0, 1};
    case 16: return {1, 1, 0, 0, 1};
    case 32: return {1, 0, 1, 0, 0, 1};
    case 64: return {1, 1, 0, 0, 0, 0, 1};
    case 9: return {2, 1, 1};
    case 27: return {1, 2, 0, 1};
    case 25: return {2, 1, 1};
    case 49: return {3, 1, 1};
    default: return {};
  }
}

// For a prime power q this is the characteristic of GF(q); a prime q is returned itself.
int least_prime_factor(int q) {
  for (int p = 2; p * p <= q; ++p)
    if (q % p == 0) return p;
  return q;
}

}  // namespace

bool guava_installed() {
  if (std::system("command -v gap > /dev/null 2>&1") != 0) return false;
  return run_gap("Print(\"GUAVA \", LoadPackage(\"guava\"), \"\\n\");\n", 120).find("GUAVA true") !=
         std::string::npos;
}

std::string gap_field_elements(int q) {
  const std::vector<int> f = primitive_polynomial(q);
  std::ostringstream s;
  if (f.empty()) {
    s << "e := List([0.." << q - 1 << "], i -> i * Z(" << q << ")^0);;\n";
    return s.str();
  }
  const int p = least_prime_factor(q);
  s << "y := Indeterminate(GF(" << p << "), \"y\");;\nf := ";
  for (std::size_t i = 0; i < f.size(); ++i) s << (i ? " + " : "") << f[i] << "*y^" << i;
  // The roots are conjugate under the Frobenius map, which preserves weights, so weight
  // distributions do not depend on which root comes first.
  s << ";;\nx := RootsOfUPol(GF(" << q << "), f)[1];;\n"
    << "e := List([0.." << q - 1 << "], i -> Sum([0.." << f.size() - 2 << "], j -> (QuoInt(i, " << p << "^j) mod "
    << p << ") * x^j) + 0*Z(" << q << "));;\n";
  return s.str();
}

std::string gap_matrix(const Rows& G) {
  std::ostringstream s;
  s << "M := [";
  for (std::size_t r = 0; r < G.size(); ++r) {
    s << (r ? ",\n" : "") << "[";
    for (std::size_t j = 0; j < G[r].size(); ++j) s << (j ? "," : "") << G[r][j];
    s << "]";
  }
  // GAP lists count from 1, so element v is e[v + 1].
  s << "];;\nM := List(M, r -> List(r, v -> e[v + 1]));;\n";
  return s.str();
}

std::string run_gap(const std::string& script, double timeout_seconds) {
  const kodra::temp_dir dir;
  // The appended QUIT ends the session.
  kodra::write_file(dir.path + "/script.g", script + "QUIT;\n");
  const kodra::run_result r =
      kodra::run_binary("/bin/sh", dir.path, "exec gap -q -o 1g script.g < /dev/null\n", timeout_seconds);
  return r.timed_out || r.status != 0 ? std::string() : r.out;
}

std::vector<std::vector<uint64_t>> guava_weight_distributions(const std::vector<std::pair<Rows, int>>& codes,
                                                              double timeout_seconds) {
  std::ostringstream script;
  // A wide screen keeps GAP from breaking the printed lines.
  script << "SizeScreen([4096, 24]);;\nLoadPackage(\"guava\");;\n";
  for (std::size_t i = 0; i < codes.size(); ++i) {
    const int q = codes[i].second;
    // e, M and w are reassigned for every code, so each distribution is printed before the next
    // code's statements. The index i in the line ties a value to its code.
    script << gap_field_elements(q) << gap_matrix(codes[i].first) << "w := WeightDistribution(GeneratorMatCode(M, GF("
           << q << ")));;\nfor a in w do Print(\"A \", " << i << ", \" \", a, \"\\n\"); od;\n";
  }
  std::istringstream out(run_gap(script.str(), timeout_seconds));
  std::vector<std::vector<uint64_t>> A(codes.size());
  std::string tag;
  std::size_t i = 0;
  uint64_t a = 0;
  while (out >> tag) {
    // Other words in the output are skipped. The lines "A 0 1" and "A 0 7" append 1 and then 7 to
    // A[0].
    if (tag == "A" && out >> i >> a && i < A.size()) A[i].push_back(a);
  }
  // One code without values discards the whole result, so a caller never gets a list with an empty
  // distribution in it.
  for (const auto& x : A)
    if (x.empty()) return {};
  return A;
}

}  // namespace kodra_test
