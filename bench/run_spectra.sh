#!/bin/sh
# Builds and runs the spectrum benchmark against GAP/GUAVA.
exec "$(dirname "$0")/run_with_guava.sh" spectra "$@"
