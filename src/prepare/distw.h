// Preparation for canonical labelling: the incidence matrix of a code and its
// column invariants.
#pragma once

#include "core/shared_state.h"
#include "prepare/code_incidence.h"
#include "prepare/incidence.h"
#include "prepare/word_sources.h"
