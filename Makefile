# make run  - install what is missing, build the desktop program, start it (needs a graphical session)
# make test - install what is missing, build (plain, sanitizer and fuzz builds), run every test and
#             each fuzz target briefly
# make fuzz - run every fuzz target for FUZZ_SECONDS (FUZZ_JOBS at once; FUZZ_TARGETS picks some)
# make bench - build (RelWithDebInfo: -O2) and run our encoder beside zint's, printing the ratios
JOBS ?= $(shell nproc)
BUILD := build
ASAN_BUILD := build-asan
FUZZ_BUILD := build-fuzz
FUZZ_SECONDS ?= 600
FUZZ_JOBS ?= $(JOBS)
FUZZ_TARGETS ?=

.PHONY: all deps configure build build-asan build-fuzz check-display run test test-plain test-asan test-fuzz fuzz bench clean

all: build

deps:
	@bash scripts/install-deps.sh

configure: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo

build: configure
	cmake --build $(BUILD) -j $(JOBS)

build-asan: deps
	cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DQUARRY_SANITIZE=ON
	cmake --build $(ASAN_BUILD) -j $(JOBS)

build-fuzz: deps
	cmake -S . -B $(FUZZ_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUARRY_FUZZ=ON \
		-DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++
	cmake --build $(FUZZ_BUILD) -j $(JOBS) --target quarry_fuzzers

# Only what the program runs: itself (with the barcode fonts beside it) and the encoder library
# it loads; no tests and no benchmarks.
run: check-display configure
	cmake --build $(BUILD) -j $(JOBS) --target quarrydesk quarrycore4_x64
	@bash scripts/run-desktop.sh $(BUILD)/bin

check-display:
	@bash scripts/run-desktop.sh --check

test-plain: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

test-asan: build-asan
	cd $(ASAN_BUILD) && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 ctest --output-on-failure -j $(JOBS)

# Each fuzz target for a short while from its committed corpus (regressions included).
test-fuzz: build-fuzz
	cd $(FUZZ_BUILD) && ctest -L fuzz --output-on-failure -j $(JOBS)

test: test-plain test-asan test-fuzz

fuzz: build-fuzz
	bash fuzz/run-all.sh $(FUZZ_BUILD)/bin $(FUZZ_SECONDS) $(FUZZ_JOBS) $(FUZZ_BUILD)/fuzz-logs $(FUZZ_TARGETS)

# The side-by-side program is built only where CMake found zint's library (Debian's libzint-dev).
bench: build
	@if [ ! -x $(BUILD)/bin/quarry_side_by_side ]; then \
		echo "make bench: $(BUILD)/bin/quarry_side_by_side was not built, as CMake found no zint library." >&2; \
		echo "Install Debian's libzint-dev (scripts/install-deps.sh does) and run make bench again." >&2; \
		exit 1; \
	fi
	$(BUILD)/bin/quarry_side_by_side $(REPETITIONS)

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(FUZZ_BUILD)
