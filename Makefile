# Purso: the two commands are `make run` and `make test`.
# The build trees are CMake's presets (CMakePresets.json): dev in build/,
# release in build-release/, asan in build-asan/.
BUILD = build
JOBS ?= $(shell nproc)

.PHONY: deps configure build run test soak test-asan release lint fuzz fuzz-build clean package install-check

deps:
	@bash scripts/install-deps.sh

configure: deps
	@cmake --preset dev

build: configure
	@cmake --build --preset dev -j $(JOBS)

# Starts Purso; on a machine without a display it runs under a virtual one.
run: build
	@if [ -n "$$DISPLAY$$WAYLAND_DISPLAY" ]; then $(BUILD)/bin/Purso; \
	else xvfb-run -a $(BUILD)/bin/Purso; fi

test: build fuzz-build
	@ctest --preset dev -j $(JOBS)
	@bash scripts/run-fuzzers.sh $(FUZZ_BUILD) 20

# The Debian package: $(BUILD)/purso_<version>_amd64.deb.
package: build
	@cmake --build $(BUILD) --target package

# The package unpacked into a throwaway root, its programs run there.
install-check: package
	@bash scripts/install-check.sh $(BUILD)/purso_$$(sed -n 's/^project(Purso VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)_amd64.deb

# libFuzzer targets (clang, ASan + UBSan) in a build folder of their own.
FUZZ_BUILD ?= fuzz-build
FUZZ_SECONDS ?= 300
fuzz-build: deps
	@cmake -S fuzz -B $(FUZZ_BUILD) -G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++
	@cmake --build $(FUZZ_BUILD) -j $(JOBS)

# The long form: every target for FUZZ_SECONDS (5 minutes unless told).
fuzz: fuzz-build
	@bash scripts/run-fuzzers.sh $(FUZZ_BUILD) $(FUZZ_SECONDS)

# The crash test's long form: 1,000 kills of a posting process instead of 50.
soak: build
	@cd $(BUILD) && PURSO_SOAK_KILLS=1000 ctest -R '^test_crash_safety$$' --output-on-failure

# The whole suite under AddressSanitizer and UndefinedBehaviorSanitizer (preset "asan").
# Qt and fontconfig keep caches alive until exit, which LeakSanitizer would report as
# leaks; the preset's test environment turns leak detection off.
test-asan: deps
	@cmake --preset asan
	@cmake --build --preset asan -j $(JOBS)
	@ctest --preset asan -j $(JOBS)

# An optimised build without the tests, in build-release/.
release: deps
	@cmake --preset release
	@cmake --build --preset release -j $(JOBS)

# clang-format and clang-tidy over the dev tree's sources (the tidy run needs its
# compile_commands.json, so the tree is built first).
lint: build
	@bash scripts/lint.sh $(BUILD) $(JOBS)

# Benchmarks in their own Release tree; they measure and never fail the build.
BENCH_BUILD ?= build-bench
bench: deps
	@cmake -S . -B $(BENCH_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release -DPURSO_BENCH=ON -DBUILD_TESTING=OFF
	@cmake --build $(BENCH_BUILD) -j $(JOBS)
	@python3 bench/report.py --build $(BENCH_BUILD) --out bench/RESULTS.md

clean:
	rm -rf $(BUILD) build-release build-asan $(FUZZ_BUILD)
