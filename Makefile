# The two commands a new user needs: `make run` and `make test`.
SHELL := /bin/bash
BUILD ?= build
FILE ?=
# Recipes that run Node.js run the one the bootstrap picked (scripts/select-node.sh).
with_node := bash '$(CURDIR)/scripts/with-node.sh'

.PHONY: all bootstrap ui host build run test test-setup test-host test-ui test-flows test-e2e bench clean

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

test-ui: bootstrap
	cd ui && $(with_node) npm test --silent

test-flows: ui
	cd ui && $(with_node) npm run --silent test:ui

test-e2e: build
	$(with_node) bash e2e/run.sh $(BUILD)

test: build test-setup test-host test-ui test-flows test-e2e

bench: build
	$(with_node) bash host/bench/run.sh $(BUILD)

clean:
	rm -rf $(BUILD) ui/dist
