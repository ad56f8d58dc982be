# The two commands a newcomer needs; see README.md.
.PHONY: test check preview docs deps bench package studio clean fuzz-long format

# make check [PRESET=native|i386|win32|fuzz] [SUITE=folder] [FILTER=Pattern]:
# builds and runs one flavour's tests, or only the test program of one
# folder of tests/; FILTER keeps the cases whose Suite.Case name matches
# gtest's pattern (* and ?, alternatives joined by ':'), under qemu where the
# flavour runs there as every test does. A program that runs all its cases
# in one process gets the pattern as GTEST_FILTER; of the programs that run
# each case alone, only the matching cases start.
PRESET ?= native
SUITE ?=
FILTER ?=
filter_regex = $(shell printf '%s' '$(FILTER)' | sed -e 's/[].[^$$+(){}|\\]/\\&/g' -e 's/\*/.*/g' -e 's/?/./g' -e 's/:/|/g')

deps:
	@sh tests/install-deps.sh

test: deps
	@sh tests/run-all.sh

check: deps
	@[ -f build/$(PRESET)/CMakeCache.txt ] || cmake --preset $(PRESET) >/dev/null
	@cmake --build --preset $(PRESET) $(if $(SUITE),--target test_$(SUITE))
	@$(if $(FILTER),GTEST_FILTER='$(FILTER)') ctest --preset $(PRESET) -j $$(nproc) \
	  $(if $(SUITE),-L '^$(SUITE)$$') $(if $(FILTER),-R '^(test_.*|$(filter_regex))$$')

preview: deps
	@cmake --preset native >/dev/null
	@cmake --build --preset native --target dashwright-preview
	@mkdir -p out
	@./build/native/tools/preview/dashwright-preview --size 1280x720 \
	  --set rpm=7150 --set redline=7500 --set speed=187.4 --set gear=4 \
	  --set boost=12.5 --set nos=0.72 --set noscount=2 --set hasnoscount=1 --set speedbreaker=0.35 \
	  --set metric=1 --set hasboost=1 --set hasnos=1 --set ready=1 --set car=Drifter \
	  --out out/preview.png >/dev/null
	@echo "$$(pwd)/out/preview.png"

# The authoring guide's key reference and pictures, from the key tables and
# the example HUDs in docs/examples/.
docs: deps
	@cmake --preset native >/dev/null
	@cmake --build --preset native --target dashwright-docs dashwright-preview
	@sh tools/docs/make-docs.sh

# The drop-in archive for players: dist/Dashwright-<version>.zip.
package: deps
	@cmake --preset native >/dev/null
	@cmake --build --preset native --target dashwright-art dashwright-check dashwright-docs dashwright-preview
	@cmake --preset win32 >/dev/null
	@cmake --build --preset win32 --target Dashwright dashwright-check FrameMeter
	@cmake --preset studio >/dev/null
	@cmake --build --preset studio --target studio-page
	@sh package/make-package.sh dist

# The studio: the HUD code in WebAssembly and its page, one HTML file that
# any browser opens from disk: dist/Dashwright-Studio.html.
studio: deps
	@cmake --preset studio >/dev/null
	@cmake --build --preset studio --target studio-page
	@mkdir -p dist
	@cp build/studio/Dashwright-Studio.html dist/Dashwright-Studio.html
	@echo "$$(pwd)/dist/Dashwright-Studio.html"

bench: deps
	@cmake --preset bench >/dev/null
	@cmake --build --preset bench
	@sh tests/bench/run.sh build/bench

# make fuzz-long FUZZ_SECONDS=N: each fuzz target for N seconds, one after
# another, with its corpus and the key dictionary (tests/fuzz/run-long.sh).
FUZZ_SECONDS ?= 600
fuzz-long: deps
	@[ -f build/fuzz/CMakeCache.txt ] || cmake --preset fuzz >/dev/null
	@cmake --build --preset fuzz --target fuzz_ini_reader fuzz_load_config fuzz_check fuzz_package
	@sh tests/fuzz/run-long.sh build/fuzz $(FUZZ_SECONDS)

# clang-format (the repository's .clang-format) over every C and C++ file
# git tracks.
format:
	@command -v clang-format >/dev/null 2>&1 || apt-get install -y -qq clang-format >/dev/null
	@git ls-files -z '*.c' '*.cpp' '*.h' | xargs -0 clang-format -i

clean:
	rm -rf build out dist
