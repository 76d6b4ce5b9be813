# The two commands a new user needs: `make run` and `make test`.
SHELL := /bin/bash
# The program as users run it: no tests, no benchmarks (`make bench` adds those).
BUILD ?= build
# One clang build for what the sanitizers prove: the unit tests under
# AddressSanitizer and UndefinedBehaviorSanitizer, and the bridge's fuzz target.
SANITIZE_BUILD ?= build-sanitize
FUZZ_SECONDS ?= 600
FILE ?=
# Recipes that run Node.js run the one the bootstrap picked (scripts/select-node.sh).
with_node := bash '$(CURDIR)/scripts/with-node.sh'

# make test's suites, cheapest first; the first two are what the rest stand on.
SUITES := bootstrap-test build test-scripts test-ui test-asan test-fuzz test-flows test-e2e test-package

.PHONY: all bootstrap bootstrap-test ui host build run test test-scripts sanitize-build test-asan \
	test-fuzz fuzz test-ui test-flows test-e2e package test-package bench clean

all: build

# What building and running the program needs.
bootstrap:
	@bash scripts/bootstrap.sh run

# That and the test and benchmark tools.
bootstrap-test:
	@bash scripts/bootstrap.sh test

# The page is built again only when what it is made of changed: its sources,
# its tests (the build type-checks them), its configuration or its locked
# packages. Most of make test's suites ask for it.
UI_INPUTS := $(shell find ui/src ui/tests ui/tools ui/public -type f 2>/dev/null) \
	$(wildcard ui/index.html ui/*.json ui/*.ts ui/*.cjs)
ui/dist/index.html: $(UI_INPUTS) | bootstrap
	cd ui && $(with_node) npm run --silent build
	touch $@

ui: ui/dist/index.html

host: ui
	cmake -S . -B $(BUILD) -G Ninja -DVELLORAN_BUILD_TESTS=OFF
	cmake --build $(BUILD)

build: host

# FILE is quoted for the shell, so a name with blanks or quotes is one argument.
run: build
	'$(abspath $(BUILD))/host/velloran-pro' $(if $(FILE),-- '$(subst ','\'',$(FILE))')

# Each suite's wall time in a table at the end, and every failing suite named.
test:
	@MAKE='$(MAKE)' bash scripts/run-suites.sh --needed 2 $(SUITES)

# Node.js checks that start no program: the set-up's (the Node.js choice,
# `make run`'s arguments) and the scripts the host adds to every page load.
test-scripts: bootstrap-test
	$(with_node) node --test --test-concurrency=1 scripts/tests/*.test.mjs host/tests/*.test.mjs

# The toolkit-free core with clang: its unit tests and the fuzz target, all
# under the sanitizers. The core is built once, with the fuzzer's coverage.
# -O1 and line tables only: the sanitizers' reports keep their file:line
# stacks, and the build costs about a quarter less compiler time than -O2 -g.
SANITIZE_FLAGS := -O1 -gline-tables-only -DNDEBUG
sanitize-build: bootstrap-test
	cmake -S . -B $(SANITIZE_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DCMAKE_C_FLAGS_RELWITHDEBINFO='$(SANITIZE_FLAGS)' -DCMAKE_CXX_FLAGS_RELWITHDEBINFO='$(SANITIZE_FLAGS)' \
	  -DCMAKE_C_COMPILER=clang-16 -DCMAKE_CXX_COMPILER=clang++-16 \
	  -DVELLORAN_BUILD_APP=OFF -DVELLORAN_BUILD_TESTS=ON -DVELLORAN_BUILD_FUZZ=ON

test-asan: sanitize-build
	cmake --build $(SANITIZE_BUILD)
	ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
	  ctest --test-dir $(SANITIZE_BUILD) --output-on-failure --parallel 2

# `make fuzz FUZZ_SECONDS=3600` for a longer run.
fuzz: sanitize-build
	cmake --build $(SANITIZE_BUILD) --target bridge_fuzz
	bash host/fuzz/run.sh $(SANITIZE_BUILD) $(FUZZ_SECONDS)

test-fuzz: sanitize-build
	cmake --build $(SANITIZE_BUILD) --target bridge_fuzz
	bash host/fuzz/run.sh $(SANITIZE_BUILD) 60

# The page's layers import only downwards and never in a cycle (ui/.dependency-cruiser.cjs).
test-ui: bootstrap-test
	cd ui && $(with_node) npm run --silent check:layers
	cd ui && $(with_node) npm test --silent

test-flows: bootstrap-test ui
	cd ui && $(with_node) npm run --silent test:ui

test-e2e: bootstrap-test build
	$(with_node) bash e2e/run.sh $(BUILD)

# The Debian package, $(BUILD)/velloran-pro_VERSION_ARCH.deb, checked by lintian.
package: bootstrap-test build
	bash packaging/build.sh $(BUILD)

# Installs the package on this machine (apt-get; sudo when not root), runs the
# installed program and removes it again.
test-package: package
	$(with_node) bash packaging/test.sh $(BUILD)

# The benchmarks build into the program's own build folder, so they time the program users run.
bench: bootstrap-test ui
	cmake -S . -B $(BUILD) -G Ninja -DVELLORAN_BUILD_BENCH=ON
	cmake --build $(BUILD)
	$(with_node) bash host/bench/run.sh $(BUILD)

clean:
	rm -rf $(BUILD) $(SANITIZE_BUILD) build-asan build-fuzz ui/dist ui/licenses
