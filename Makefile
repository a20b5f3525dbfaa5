# The two commands of the quick start are `make run` and `make test`.
BUILD ?= build
SANITIZE_BUILD ?= build-sanitize
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=

CONFIGURE = cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQD_WERROR=ON $(CMAKE_FLAGS)

.PHONY: all setup build test test-sanitize run bench clean

all: build

setup:
	@scripts/setup

build: setup
	@$(CONFIGURE) >/dev/null
	cmake --build $(BUILD) -j $(JOBS)

# Every test, in the normal build.
test: build
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

# The same tests built with the address and undefined-behaviour sanitizers.
test-sanitize: setup
	@cmake -S . -B $(SANITIZE_BUILD) -DCMAKE_BUILD_TYPE=Debug -DQD_WERROR=ON -DQD_SANITIZE=ON >/dev/null
	cmake --build $(SANITIZE_BUILD) -j $(JOBS)
	ctest --test-dir $(SANITIZE_BUILD) --output-on-failure -j $(JOBS)

run: build
	$(BUILD)/bin/quilldock

bench: setup
	@$(CONFIGURE) -DQD_BENCH=ON >/dev/null
	cmake --build $(BUILD) -j $(JOBS)
	scripts/bench $(BUILD)

clean:
	rm -rf $(BUILD) $(SANITIZE_BUILD)
