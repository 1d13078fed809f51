// Projective geometry of the canonical-form subsystem: the points of
// PG(k-1, q), their numbering and the simplex codewords (hyperplanes).
#pragma once

#include "canon/projective.h"
