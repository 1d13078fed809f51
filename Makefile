# Thin wrapper over the CMake presets.
.PHONY: run test sanitize bench clean

run:
	cmake --preset default >/dev/null
	cmake --build --preset default
	./build/default/kodra

test:
	cmake --preset default >/dev/null
	cmake --build --preset default
	ctest --preset default

sanitize:
	cmake --preset sanitize >/dev/null
	cmake --build --preset sanitize
	ASAN_OPTIONS=detect_leaks=0 ctest --preset sanitize

bench:
	cmake --preset default >/dev/null
	cmake --build --preset default --target kodra_bench
	./build/default/bench/kodra_bench

clean:
	rm -rf build
