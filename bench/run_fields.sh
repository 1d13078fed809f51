#!/bin/sh
# Builds and runs the benchmark of the enumeration field by field. GAP with
# the GUAVA package is the independent reference; it is installed from the
# distribution when missing.
set -e
cd "$(dirname "$0")/.."
if ! command -v gap >/dev/null 2>&1 || ! ls /usr/share/gap/pkg 2>/dev/null | grep -qi guava; then
  apt-get update && apt-get install -y gap gap-guava
fi
cmake --preset default >/dev/null
cmake --build --preset default --target kodra_bench_fields
./build/default/bench/kodra_bench_fields "$@"
