// Generation of codes: all inequivalent linear [N, K, >= D] codes over GF(Q)
// under the chosen restrictions, built one generator row per level.
//
// Topic headers: the run's state and tables (gen_state.h), the parameters and
// the settings file (settings.h), the level files and their records
// (level_files.h, column_fill.h), the new row of a candidate
// (candidate_row.h) and the restrictions a candidate must pass
// (restrictions.h).
#pragma once

#include "generation/candidate_row.h"
#include "generation/column_fill.h"
#include "generation/gen_state.h"
#include "generation/level_files.h"
#include "generation/restrictions.h"
#include "generation/settings.h"
