// Generation of codes: all inequivalent linear [N, K, >= D] codes over GF(Q)
// under the chosen restrictions, built one generator row per level.
//
// Topic headers: the run's state and tables (gen_state.h), the parameters and
// the settings file (settings.h), the level files and their records
// (level_files.h, column_fill.h), the new row of a candidate
// (candidate_row.h), the restrictions a candidate must pass
// (restrictions.h), the canonical augmentation test (augment.h), the level
// driver (driver.h), the output files (output.h), the menu (menu.h) and the
// isoduality check (isodual.h).
#pragma once

#include "generation/augment.h"
#include "generation/candidate_row.h"
#include "generation/column_fill.h"
#include "generation/driver.h"
#include "generation/gen_state.h"
#include "generation/isodual.h"
#include "generation/level_files.h"
#include "generation/menu.h"
#include "generation/output.h"
#include "generation/restrictions.h"
#include "generation/settings.h"
