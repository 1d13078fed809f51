// Records of the canonical search: ordered partitions and integer lists.
#pragma once

#include <cstdint>
#include <vector>

namespace kodra {

// An ordered partition of the elements 1..nelem into cells 1..ncells: cell i
// occupies positions start[i] .. start[i] + size[i] - 1 of `elements`, cells
// follow each other without gaps, start[1] = 1. Discrete when ncells = nelem.
struct opart {
  std::vector<int32_t> elements;  // index 1..nelem
  std::vector<int32_t> start;     // index 1..ncells
  std::vector<int32_t> size;      // index 1..ncells
  int32_t target = 0;             // cell chosen for individualisation
  int32_t nelem = 0;
  int32_t ncells = 0;
};

// A list of ints a[1..n]; a[0] is scratch where a user says so. As a stored
// automorphism, a[x] is the image of x and n is not used.
struct ilist {
  std::vector<int32_t> a;
  int32_t n = 0;
};

}  // namespace kodra
