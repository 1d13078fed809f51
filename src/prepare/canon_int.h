// What the programs call to prepare a code for canonical labelling: the word
// sources, which end by building the incidence matrix, and the checks a run
// makes before it.
#pragma once

#include "prepare/code_incidence.h"
#include "prepare/word_sources.h"
