# The two commands of the quick start are `make run` and `make test`.
BUILD ?= build
SANITIZE_BUILD ?= build-sanitize
RELEASE_BUILD ?= build-release
BENCH_BUILD ?= build-bench
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=

CONFIGURE = cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQD_WERROR=ON $(CMAKE_FLAGS)

.PHONY: all setup build programs test test-sanitize check-install check-format release run bench fuzz install \
	uninstall deb clean long-run

PREFIX ?= /usr/local

all: build

setup:
	@scripts/setup

build: setup
	@$(CONFIGURE) >/dev/null
	cmake --build $(BUILD) -j $(JOBS) -- --no-print-directory

# Only the programs and the helpers in libexec that they start, not the tests.
PROGRAMS = quilldock tollsum command pkunzip arj
programs: setup
	@$(CONFIGURE) >/dev/null
	cmake --build $(BUILD) -j $(JOBS) --target $(PROGRAMS) -- --no-print-directory

# Every test, in the normal build.
test: build
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

# The same tests built with the address and undefined-behaviour sanitizers.
test-sanitize: setup
	@cmake -S . -B $(SANITIZE_BUILD) -DCMAKE_BUILD_TYPE=Debug -DQD_WERROR=ON -DQD_SANITIZE=ON >/dev/null
	cmake --build $(SANITIZE_BUILD) -j $(JOBS) -- --no-print-directory
	ctest --test-dir $(SANITIZE_BUILD) --output-on-failure -j $(JOBS)

# A packager's build: Release with warnings as errors, and its tests.
release: setup
	@cmake -S . -B $(RELEASE_BUILD) -DCMAKE_BUILD_TYPE=Release -DQD_WERROR=ON >/dev/null
	cmake --build $(RELEASE_BUILD) -j $(JOBS) -- --no-print-directory
	ctest --test-dir $(RELEASE_BUILD) --output-on-failure -j $(JOBS)

# Every tracked C++ source in the house style (.clang-format); changes nothing.
check-format: setup
	scripts/check-format

# make install into a DESTDIR tree and the Debian package into a dpkg root of its own, each run from
# there; the machine's own files and package database are left alone.
check-install: build
	scripts/check-install $(BUILD)

# quilldock on the demo drives: C: and D: under the build folder, working in C:\TEMP.
DEMO = $(abspath $(BUILD))/demo
HINT = At the prompt type C:\\UPLOADS; the work file will be $(DEMO)/c/TEMP/WORKFILE.DAT
run: programs
	@scripts/demo-drive $(DEMO)
	@echo "$(HINT)"
	@cd $(DEMO)/c/TEMP && QUILLDOCK_DRIVE_C=$(DEMO)/c QUILLDOCK_DRIVE_D=$(DEMO)/d $(abspath $(BUILD))/bin/quilldock; \
	  status=$$?; echo "$(HINT)"; exit $$status

# The benchmarks in a build folder of their own, so that the test build is left as it is: only the
# programs and the benchmarks are built; a table of every goal and its figure ends the run.
bench: setup
	@cmake -S . -B $(BENCH_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQD_WERROR=ON -DQD_BENCH=ON $(CMAKE_FLAGS) >/dev/null
	cmake --build $(BENCH_BUILD) -j $(JOBS) --target benchmarks -- --no-print-directory
	scripts/bench $(BENCH_BUILD)

# A scripted review of 10,000 files under valgrind: no leak, no descriptor left open, flat memory.
long-run: build
	scripts/long-run-check $(BUILD)

# Every fuzz target for FUZZ_SECONDS each, under the address and undefined-behaviour sanitizers.
FUZZ_SECONDS ?= 60
fuzz: setup
	@cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQD_WERROR=ON -DQD_FUZZ=ON \
	  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ >/dev/null
	cmake --build build-fuzz -j $(JOBS)
	scripts/fuzz build-fuzz $(FUZZ_SECONDS)

# DESTDIR is honoured: make install DESTDIR=/tmp/stage PREFIX=/usr
install: build
	cmake --install $(BUILD) --prefix $(PREFIX)

# The manifest lists the installed files without DESTDIR; give the same DESTDIR as to install.
uninstall:
	@test -f $(BUILD)/install_manifest.txt || { echo "Nothing was installed from $(BUILD)."; exit 1; }
	sed 's|^|$(DESTDIR)|' $(BUILD)/install_manifest.txt | xargs -d '\n' rm -f --
	-rmdir $(DESTDIR)$(PREFIX)/libexec/quilldock 2>/dev/null

deb: build
	cd $(BUILD) && cpack -G DEB

clean:
	rm -rf $(BUILD) $(SANITIZE_BUILD) $(RELEASE_BUILD) $(BENCH_BUILD) build-fuzz
