// Console messages go to standard output, while a death test matches the
// standard error of its child: TO_STDERR(statement) sends the child's
// standard output there before the statement runs.
#pragma once

#include <unistd.h>

#include <cstdio>

#define TO_STDERR(statement) \
  do {                       \
    std::fflush(stdout);     \
    dup2(2, 1);              \
    statement;               \
  } while (0)
