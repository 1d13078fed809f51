# Thin wrapper over the CMake presets.
.PHONY: run programs test sanitize fuzz bench clean

# Seconds each fuzz target runs at `make fuzz` (processes per target: FUZZ_JOBS).
FUZZ_SECONDS ?= 60
FUZZ_JOBS ?= 1

run:
	cmake --preset default >/dev/null
	cmake --build --preset default
	./build/default/kodra

# The two programs alone, without the tests and benchmarks.
programs:
	cmake --preset default >/dev/null
	cmake --build --preset default --target kodra kodra-launcher

test:
	cmake --preset default >/dev/null
	cmake --build --preset default
	ctest --preset default

sanitize:
	cmake --preset sanitize >/dev/null
	cmake --build --preset sanitize
	ASAN_OPTIONS=detect_leaks=0 ctest --preset sanitize

fuzz:
	cmake --preset fuzz >/dev/null
	cmake --build --preset fuzz
	fuzz/run.sh build/fuzz $(FUZZ_SECONDS) $(FUZZ_JOBS)

bench:
	cmake --preset default >/dev/null
	cmake --build --preset default --target kodra_bench
	./build/default/bench/kodra_bench

clean:
	rm -rf build
