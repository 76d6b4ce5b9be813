# The two commands a new user needs: `make run` and `make test`.
SHELL := /bin/bash
BUILD ?= build
FILE ?=

.PHONY: all bootstrap ui host build run test test-host test-ui test-flows test-e2e bench clean

all: build

bootstrap:
	@bash scripts/bootstrap.sh

ui: bootstrap
	cd ui && npm run --silent build

host: ui
	cmake -S . -B $(BUILD) -G Ninja
	cmake --build $(BUILD)

build: host

run: build
	./$(BUILD)/host/velloran-pro $(FILE)

test-host: build
	ctest --test-dir $(BUILD) --output-on-failure

test-ui: bootstrap
	cd ui && npm test --silent

test-flows: ui
	cd ui && npm run --silent test:ui

test-e2e: build
	bash e2e/run.sh $(BUILD)

test: build test-host test-ui test-flows test-e2e

bench: build
	bash host/bench/run.sh $(BUILD)

clean:
	rm -rf $(BUILD) ui/dist
