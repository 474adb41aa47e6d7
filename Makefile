# The two set-up commands: `make run` starts the application, `make test` runs every suite.
BUILD_DIR := build
JOBS := $(shell nproc)
GENERATOR := $(if $(shell command -v ninja),-G Ninja,)

.PHONY: run test build deps

deps:
	scripts/install-deps

$(BUILD_DIR)/CMakeCache.txt:
	cmake -S . -B $(BUILD_DIR) $(GENERATOR)

build: deps $(BUILD_DIR)/CMakeCache.txt
	cmake --build $(BUILD_DIR) --parallel $(JOBS)

test: build
	cd $(BUILD_DIR) && ctest --output-on-failure --parallel $(JOBS)

run: build
	$(BUILD_DIR)/app/quillon
