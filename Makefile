# make run  - install what is missing, build the desktop program, start it (needs a graphical session)
# make test - install what is missing, build (plain and sanitizer builds), run every test
JOBS ?= $(shell nproc)
BUILD := build
ASAN_BUILD := build-asan

.PHONY: all deps configure build build-asan check-display run test test-plain test-asan clean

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

test: test-plain test-asan

clean:
	rm -rf $(BUILD) $(ASAN_BUILD)
