// Exact decimal group order: the product of the orbit-length factors of the
// last search in arbitrary precision (aut_order wraps at 2^64).
#include <string>
#include <vector>

#include "canon/canon.h"

namespace kodra {

std::string aut_order_text() {
  // Little-endian limbs of base 10^9.
  constexpr uint64_t kBase = 1000000000ull;
  std::vector<uint32_t> limbs{1};
  for (int32_t i = 1; i <= aut_nfactors; ++i) {
    const uint64_t f = aut_factors[i];
    uint64_t carry = 0;
    for (uint32_t& limb : limbs) {
      const uint64_t v = limb * f + carry;
      limb = static_cast<uint32_t>(v % kBase);
      carry = v / kBase;
    }
    while (carry > 0) {
      limbs.push_back(static_cast<uint32_t>(carry % kBase));
      carry /= kBase;
    }
  }
  while (limbs.size() > 1 && limbs.back() == 0) limbs.pop_back();
  std::string text = std::to_string(limbs.back());
  for (std::size_t i = limbs.size() - 1; i-- > 0;) {
    std::string part = std::to_string(limbs[i]);
    text += std::string(9 - part.size(), '0') + part;
  }
  return text;
}

}  // namespace kodra
