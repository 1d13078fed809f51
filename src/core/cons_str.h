// Foundation: records, field tables, global initialisation, bit-sliced rows,
// the matrix text format with its reader and writers, console input and the
// random-code files.
#pragma once

#include "core/clock.h"
#include "core/records.h"
#include "core/report.h"
#include "core/shared_state.h"
#include "core/text_format.h"
#include "core/console.h"
#include "core/field.h"
#include "core/init.h"
#include "core/bits.h"
#include "core/infset.h"
#include "core/random_codes.h"
#include "core/writers.h"
