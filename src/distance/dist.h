// Minimum distance and weight spectrum: codeword enumeration over the
// information sets of a code, the distance driver and planned enumerations,
// and the pair invariant of saved codewords.
#pragma once

#include "distance/enumerate.h"
#include "distance/mindist.h"
#include "distance/pair_invariant.h"
#include "distance/spectrum.h"
#include "distance/fromall.h"
#include "distance/transform.h"
#include "distance/moments.h"
#include "distance/weights.h"
