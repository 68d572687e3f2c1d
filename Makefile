# Thin wrapper: every target first makes sure the Debian packages are there.
BUILD ?= build
SANBUILD ?= build-san
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=
PREFIX ?= /usr/local

.PHONY: all setup configure build test test-sanitize demo install package bench fuzz fuzz-build abi-baseline clean

all: build

setup:
	@tools/setup.sh

configure: setup
	@cmake -S . -B $(BUILD) $(CMAKE_FLAGS) >/dev/null

build: configure
	@cmake --build $(BUILD) -j$(JOBS)

test: build
	@cd $(BUILD) && ctest --output-on-failure -j$(JOBS)

test-sanitize: setup
	@cmake -S . -B $(SANBUILD) -DCMAKE_BUILD_TYPE=Debug -DKDX_SANITIZE=ON -DKDX_BENCH=OFF >/dev/null
	@cmake --build $(SANBUILD) -j$(JOBS)
	@cd $(SANBUILD) && ctest --output-on-failure -j$(JOBS)

# After a change of the public ABI that is meant: the baselines the suite compares libkdx and
# libwin16 with (cmake/abi/), written from this build; commit them with the change.
abi-baseline: configure
	@cmake --build $(BUILD) -j$(JOBS) --target kdx win16
	@tools/check-abi.sh $(CURDIR) $(BUILD)/bin --update

# Only the library and kdx: the demo needs neither the tests nor the benchmarks.
demo: configure
	@cmake --build $(BUILD) -j$(JOBS) --target kdx_tool
	@$(BUILD)/bin/kdx demo $(BUILD)/kdx-demo.png

# make install PREFIX=/opt/kdx: libraries, headers, kdx and its viewer, kdx(1), kdx.pc, the CMake package.
install: build
	@cmake --install $(BUILD) --prefix $(PREFIX)

# The Debian package, in $(BUILD).
package: build
	@cd $(BUILD) && cpack -G DEB

# The speed table from a Release build of its own; bench/RESULTS.md keeps the last one.
BENCHBUILD ?= build-bench
bench: setup
	@cmake -S . -B $(BENCHBUILD) -DCMAKE_BUILD_TYPE=Release >/dev/null
	@cmake --build $(BENCHBUILD) -j$(JOBS) --target kdx_tool kdx_bench >/dev/null
	@bench/run.sh $(BENCHBUILD) bench/RESULTS.md

# Each libFuzzer harness for FUZZ_SECONDS on its seeds in fuzz/corpus, built with clang in
# build-fuzz; what it finds new goes to build-fuzz/corpus. Inputs up to FUZZ_MAX_LEN bytes, so
# deep nesting is within reach.
FUZZ_SECONDS ?= 30
FUZZ_MAX_LEN ?= 262144
FUZZERS = chart_fuzz data_fuzz records_fuzz metafile_fuzz metafile_file_fuzz dialog_template_fuzz edit_script_fuzz rc_fuzz hit_map_fuzz font_face_fuzz
fuzz-build:
	@tools/setup.sh fuzz
	@CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKDX_FUZZ=ON -DKDX_BENCH=OFF >/dev/null
	@cmake --build build-fuzz -j$(JOBS) --target $(FUZZERS)

fuzz: fuzz-build
	@for f in $(FUZZERS); do \
	  mkdir -p build-fuzz/corpus/$$f; \
	  echo "fuzz: $$f for $(FUZZ_SECONDS) s"; \
	  LSAN_OPTIONS=suppressions=$(CURDIR)/fuzz/lsan.supp build-fuzz/bin/$$f -max_total_time=$(FUZZ_SECONDS) \
	    -max_len=$(FUZZ_MAX_LEN) -print_final_stats=1 build-fuzz/corpus/$$f fuzz/corpus/$$f 2>build-fuzz/$$f.log \
	    || { tail -40 build-fuzz/$$f.log; exit 1; }; \
	  grep -E "^(#[0-9]+[[:space:]]+DONE|stat::number_of_executed_units)" build-fuzz/$$f.log | tail -2; \
	done

clean:
	@rm -rf $(BUILD) $(SANBUILD) $(BENCHBUILD) build-fuzz
