# make run  - install what is missing, build, start the desktop program
# make test - install what is missing, build (plain, sanitizer and fuzz builds), run every test and
#             each fuzz target briefly
# make fuzz - run every fuzz target for FUZZ_SECONDS (FUZZ_JOBS at once; FUZZ_TARGETS picks some)
JOBS ?= $(shell nproc)
BUILD := build
ASAN_BUILD := build-asan
FUZZ_BUILD := build-fuzz
FUZZ_SECONDS ?= 600
FUZZ_JOBS ?= $(JOBS)
FUZZ_TARGETS ?=

.PHONY: all deps build build-asan build-fuzz run test test-plain test-asan test-fuzz fuzz clean

all: build

deps:
	@bash scripts/install-deps.sh

build: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build $(BUILD) -j $(JOBS)

build-asan: deps
	cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DQUARRY_SANITIZE=ON
	cmake --build $(ASAN_BUILD) -j $(JOBS)

build-fuzz: deps
	cmake -S . -B $(FUZZ_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUARRY_FUZZ=ON \
		-DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++
	cmake --build $(FUZZ_BUILD) -j $(JOBS) --target quarry_fuzzers

run: build
	@bash scripts/run-desktop.sh $(BUILD)/bin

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

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(FUZZ_BUILD)
