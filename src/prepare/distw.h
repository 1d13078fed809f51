// Preparation for canonical labelling: the incidence matrix of a code and its
// column invariants, the geometry structure of a code and the check of its
// automorphisms as linear maps.
#pragma once

#include "core/shared_state.h"
#include "prepare/code_incidence.h"
#include "prepare/geometry.h"
#include "prepare/incidence.h"
#include "prepare/linear_map.h"
#include "prepare/word_sources.h"
