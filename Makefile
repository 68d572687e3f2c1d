# Thin wrapper: every target first makes sure the Debian packages are there.
BUILD ?= build
SANBUILD ?= build-san
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=

.PHONY: all setup build test test-sanitize demo bench clean

all: build

setup:
	@tools/setup.sh

build: setup
	@cmake -S . -B $(BUILD) $(CMAKE_FLAGS) >/dev/null
	@cmake --build $(BUILD) -j$(JOBS)

test: build
	@cd $(BUILD) && ctest --output-on-failure -j$(JOBS)

test-sanitize: setup
	@cmake -S . -B $(SANBUILD) -DCMAKE_BUILD_TYPE=Debug -DKDX_SANITIZE=ON -DKDX_BENCH=OFF >/dev/null
	@cmake --build $(SANBUILD) -j$(JOBS)
	@cd $(SANBUILD) && ctest --output-on-failure -j$(JOBS)

demo: build
	@$(BUILD)/bin/kdx demo $(BUILD)/kdx-demo.png

bench: build
	@$(BUILD)/bin/kdx_bench

clean:
	@rm -rf $(BUILD) $(SANBUILD)
