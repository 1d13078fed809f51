#!/bin/sh
# Builds and runs the distance benchmark against GAP/GUAVA.
exec "$(dirname "$0")/run_with_guava.sh" distance "$@"
