# The two commands of the quick start are `make run` and `make test`.
BUILD ?= build
SANITIZE_BUILD ?= build-sanitize
RELEASE_BUILD ?= build-release
BENCH_BUILD ?= build-bench
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=

CONFIGURE = cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQD_WERROR=ON $(CMAKE_FLAGS)

.PHONY: all setup setup-build setup-package build programs test test-sanitize check-install check-format release run bench fuzz install \
	uninstall deb clean long-run

PREFIX ?= /usr/local

all: build

# What each group of targets needs (scripts/setup says which packages and why).
setup:
	@scripts/setup test
setup-build:
	@scripts/setup build
setup-package:
	@scripts/setup package

build: setup
	@$(CONFIGURE) -DQD_TESTS=ON >/dev/null
	cmake --build $(BUILD) -j $(JOBS) -- --no-print-directory

# Only the programs and the helpers in libexec that they start, not the tests.
PROGRAMS = quilldock tollsum command pkunzip arj
programs: setup-build
	@$(CONFIGURE) -DQD_TESTS=OFF >/dev/null
	cmake --build $(BUILD) -j $(JOBS) --target $(PROGRAMS) -- --no-print-directory

# Every test, in the normal build.
test: build
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

# The same tests built with the address and undefined-behaviour sanitizers.
test-sanitize: setup
	@cmake -S . -B $(SANITIZE_BUILD) -DCMAKE_BUILD_TYPE=Debug -DQD_WERROR=ON -DQD_SANITIZE=ON >/dev/null
	cmake --build $(SANITIZE_BUILD) -j $(JOBS) -- --no-print-directory
	ctest --test-dir $(SANITIZE_BUILD) --output-on-failure -j $(JOBS)

# A packager's build: Release with warnings as errors and Debian's hardening flags (as the package
# has them), and its tests.
# (Without the file-path mapping for reproducible builds: the tests find their golden files from
# the source file's own path.)
HARDENING = DEB_BUILD_MAINT_OPTIONS="hardening=+all reproducible=-fixfilepath" dpkg-buildflags --get
release: setup
	@cmake -S . -B $(RELEASE_BUILD) -DCMAKE_BUILD_TYPE=Release -DQD_WERROR=ON \
	  -DCMAKE_C_FLAGS="$$($(HARDENING) CPPFLAGS) $$($(HARDENING) CFLAGS)" \
	  -DCMAKE_CXX_FLAGS="$$($(HARDENING) CPPFLAGS) $$($(HARDENING) CXXFLAGS)" \
	  -DCMAKE_EXE_LINKER_FLAGS="$$($(HARDENING) LDFLAGS)" >/dev/null
	cmake --build $(RELEASE_BUILD) -j $(JOBS) -- --no-print-directory
	ctest --test-dir $(RELEASE_BUILD) --output-on-failure -j $(JOBS)

# Every tracked C++ source in the house style (.clang-format); changes nothing.
check-format: setup
	scripts/check-format

# make install into a DESTDIR tree and the Debian package into a dpkg root of its own, each run from
# there; the machine's own files and package database are left alone.
check-install: build setup-package
	scripts/check-install $(BUILD)

# quilldock on the demo drives: C: and D: under the build folder, working in C:\TEMP. The hint is
# read before the start, since quilldock's screen takes the whole terminal from its first prompt on.
DEMO = $(abspath $(BUILD))/demo
HINT = At the first prompt type C:\\UPLOADS; the work file will be $(DEMO)/c/TEMP/WORKFILE.DAT
run: programs
	@scripts/demo-drive $(DEMO)
	@echo "$(HINT)"; printf 'Press Enter to start quilldock. '; read -r _ || true
	@cd $(DEMO)/c/TEMP && QUILLDOCK_DRIVE_C=$(DEMO)/c QUILLDOCK_DRIVE_D=$(DEMO)/d $(abspath $(BUILD))/bin/quilldock

# The benchmarks in a build folder of their own, so that the test build is left as it is: only the
# programs and the benchmarks are built; a table of every goal and its figure ends the run.
bench:
	@scripts/setup bench
	@cmake -S . -B $(BENCH_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQD_WERROR=ON -DQD_BENCH=ON $(CMAKE_FLAGS) >/dev/null
	cmake --build $(BENCH_BUILD) -j $(JOBS) --target benchmarks -- --no-print-directory
	scripts/bench $(BENCH_BUILD)

# A scripted review of 10,000 files under valgrind: no leak, no descriptor left open, flat memory.
long-run: build
	scripts/long-run-check $(BUILD)

# Every fuzz target for FUZZ_SECONDS each, under the address and undefined-behaviour sanitizers.
FUZZ_SECONDS ?= 60
fuzz:
	@scripts/setup fuzz
	@cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQD_WERROR=ON -DQD_FUZZ=ON \
	  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ >/dev/null
	cmake --build build-fuzz -j $(JOBS)
	scripts/fuzz build-fuzz $(FUZZ_SECONDS)

# DESTDIR is honoured: make install DESTDIR=/tmp/stage PREFIX=/usr. What it wrote is added to
# INSTALLED_LIST with DESTDIR in front, so that make uninstall takes away exactly that, wherever it
# went, and nothing that another install (a package's) put elsewhere.
INSTALLED_LIST ?= $(abspath $(BUILD))/installed_files.txt
install: programs
	cmake --install $(BUILD) --prefix $(PREFIX)
	sed 's|^|$(DESTDIR)|' $(BUILD)/install_manifest.txt >> $(INSTALLED_LIST)
	sort -u -o $(INSTALLED_LIST) $(INSTALLED_LIST)

# The files in INSTALLED_LIST, the helper folders that held them, and the list.
uninstall:
	@test -s $(INSTALLED_LIST) || { echo "Nothing was installed from $(BUILD)."; exit 1; }
	xargs -d '\n' rm -f -- < $(INSTALLED_LIST)
	sed -n 's|/[^/]*$$||p' $(INSTALLED_LIST) | grep '/libexec/quilldock$$' | sort -u | \
	  xargs -r -d '\n' rmdir --ignore-fail-on-non-empty --
	rm -f $(INSTALLED_LIST)

# The Debian package, built as Debian builds one (debian/, dpkg-buildpackage) from a copy of the
# tree in $(BUILD)/package, so that the work tree stays as it is; the .deb files land in $(BUILD).
DEB_COPY = $(BUILD)/package/quilldock
deb: setup-package
	rm -rf $(BUILD)/package
	mkdir -p $(DEB_COPY)
	tar -c --exclude='./build*' --exclude='./$(patsubst $(CURDIR)/%,%,$(abspath $(BUILD)))' --exclude=./.git \
	  -f - . | tar -x -C $(DEB_COPY) -f -
	cd $(DEB_COPY) && dpkg-buildpackage -b -us -uc > ../build.log 2>&1 || { tail -40 ../build.log; exit 1; }
	cp $(BUILD)/package/*.deb $(BUILD)/
	@ls $(BUILD)/*.deb

clean:
	rm -rf $(BUILD) $(SANITIZE_BUILD) $(RELEASE_BUILD) $(BENCH_BUILD) build-fuzz
