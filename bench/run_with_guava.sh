#!/bin/sh
# Builds and runs the benchmark kodra_bench_<name> whose independent
# reference is GAP with the GUAVA package, installed from the distribution
# when missing:  bench/run_with_guava.sh <name> [benchmark options]
set -e
name=$1
shift
cd "$(dirname "$0")/.."
if ! command -v gap >/dev/null 2>&1 || ! ls /usr/share/gap/pkg 2>/dev/null | grep -qi guava; then
  apt-get update && apt-get install -y gap gap-guava
fi
cmake --preset default >/dev/null
cmake --build --preset default --target "kodra_bench_$name"
"./build/default/bench/kodra_bench_$name" "$@"
