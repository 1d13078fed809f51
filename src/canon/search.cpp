// Placeholder until the canonical search lands: the identity labelling.
#include "canon/canon.h"
#include "core/shared_state.h"

namespace kodra {

int mat_canonize(int) {
  auto identity = [](opart& p, int32_t count) {
    p.elements.assign(static_cast<std::size_t>(count) + 1, 0);
    p.start.assign(static_cast<std::size_t>(count) + 1, 0);
    p.size.assign(static_cast<std::size_t>(count) + 1, 0);
    for (int32_t i = 1; i <= count; ++i) {
      p.elements[i] = i;
      p.start[i] = i;
      p.size[i] = 1;
    }
    p.nelem = p.ncells = count;
  };
  identity(canon_cols, mat.n);
  identity(canon_rows, mat.m);
  aut_order = 1;
  aut_nfactors = 0;
  canon_cert = 0;
  ngens = 0;
  return 0;
}

std::string aut_order_text() { return std::to_string(aut_order); }

}  // namespace kodra
