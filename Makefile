# Everything starts here: `make boot` boots the default board, `make test` builds and runs every test.
BUILD ?= build
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=

.PHONY: setup configure build boot test rom-check bench clean

setup:
	./scripts/setup.sh

configure: setup
	cmake -S . -B $(BUILD) -DCMAKE_TOOLCHAIN_FILE=cmake/ia32-toolchain.cmake $(CMAKE_FLAGS) >/dev/null

build: configure
	cmake --build $(BUILD) -j $(JOBS)

boot: configure
	cmake --build $(BUILD) -j $(JOBS) --target peisim
	./$(BUILD)/tools/peisim/peisim boot

test: build
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

rom-check: configure
	cmake --build $(BUILD) --target rom-check

bench: configure
	cmake --build $(BUILD) -j $(JOBS) --target peisim_bench
	./$(BUILD)/bench/peisim_bench

clean:
	rm -rf $(BUILD)
