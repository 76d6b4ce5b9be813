# The two commands a new user needs: `make run` and `make test`.
SHELL := /bin/bash
BUILD ?= build
# The unit tests again under AddressSanitizer and UndefinedBehaviorSanitizer.
ASAN_BUILD ?= build-asan
# The bridge's fuzz target (clang and libFuzzer).
FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 600
FILE ?=
# Recipes that run Node.js run the one the bootstrap picked (scripts/select-node.sh).
with_node := bash '$(CURDIR)/scripts/with-node.sh'

.PHONY: all bootstrap ui host build run test test-setup test-host test-asan test-fuzz fuzz fuzz-build \
	test-ui test-flows test-e2e package test-package bench clean

all: build

bootstrap:
	@bash scripts/bootstrap.sh

ui: bootstrap
	cd ui && $(with_node) npm run --silent build

host: ui
	cmake -S . -B $(BUILD) -G Ninja
	cmake --build $(BUILD)

build: host

# FILE is quoted for the shell, so a name with blanks or quotes is one argument.
run: build
	'$(abspath $(BUILD))/host/velloran-pro' $(if $(FILE),'$(subst ','\'',$(FILE))')

# The set-up's own checks: the Node.js choice and `make run`'s arguments.
test-setup: bootstrap
	$(with_node) node --test --test-concurrency=1 scripts/tests/*.test.mjs

test-host: build
	ctest --test-dir $(BUILD) --output-on-failure

# The toolkit-free core and its tests only: the sanitizers see our code.
test-asan: bootstrap
	cmake -S . -B $(ASAN_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELLORAN_SANITIZE=ON \
	  -DVELLORAN_BUILD_APP=OFF -DVELLORAN_BUILD_BENCH=OFF
	cmake --build $(ASAN_BUILD)
	ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
	  ctest --test-dir $(ASAN_BUILD) --output-on-failure

fuzz-build: bootstrap
	cmake -S . -B $(FUZZ_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang-16 \
	  -DCMAKE_CXX_COMPILER=clang++-16 -DVELLORAN_BUILD_FUZZ=ON -DVELLORAN_BUILD_APP=OFF \
	  -DVELLORAN_BUILD_TESTS=OFF -DVELLORAN_BUILD_BENCH=OFF
	cmake --build $(FUZZ_BUILD) --target bridge_fuzz

# `make fuzz FUZZ_SECONDS=3600` for a longer run.
fuzz: fuzz-build
	bash host/fuzz/run.sh $(FUZZ_BUILD) $(FUZZ_SECONDS)

test-fuzz: fuzz-build
	bash host/fuzz/run.sh $(FUZZ_BUILD) 60

# The page's layers import only downwards and never in a cycle (ui/.dependency-cruiser.cjs).
test-ui: bootstrap
	cd ui && $(with_node) npm run --silent check:layers
	cd ui && $(with_node) npm test --silent

test-flows: ui
	cd ui && $(with_node) npm run --silent test:ui

test-e2e: build
	$(with_node) bash e2e/run.sh $(BUILD)

# The Debian package, $(BUILD)/velloran-pro_VERSION_ARCH.deb, checked by lintian.
package: build
	bash packaging/build.sh $(BUILD)

# Installs the package on this machine (apt-get; sudo when not root), runs the
# installed program and removes it again.
test-package: package
	$(with_node) bash packaging/test.sh $(BUILD)

test: build test-setup test-host test-asan test-fuzz test-ui test-flows test-e2e test-package

bench: build
	$(with_node) bash host/bench/run.sh $(BUILD)

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(FUZZ_BUILD) ui/dist ui/licenses
