#!/bin/sh
# Builds and runs the enumeration field by field against GAP/GUAVA.
exec "$(dirname "$0")/run_with_guava.sh" fields "$@"
