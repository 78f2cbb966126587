# The two commands of the README: `make run` and `make test`. Both install what a
# fresh Debian machine lacks first.
BUILD_DIR ?= build
TEST_BUILD_DIR ?= build-test
JOBS ?= 2
COURSE ?=
# A compiler cache, when the machine has one, makes rebuilds in several trees cheap.
CCACHE := $(shell command -v ccache 2>/dev/null)
CMAKE_LAUNCHER := $(if $(CCACHE),-DCMAKE_CXX_COMPILER_LAUNCHER=$(CCACHE))

.PHONY: run test deps build build-test bench screenshots clean

deps:
	bash scripts/install-deps

build: deps
	cmake -S . -B $(BUILD_DIR) $(CMAKE_LAUNCHER) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCORVANTIS_TESTS=OFF
	cmake --build $(BUILD_DIR) -j$(JOBS)

run: build
	$(BUILD_DIR)/bin/corvantis $(COURSE)

# Tests build apart from the program, with AddressSanitizer and UndefinedBehaviorSanitizer.
build-test: deps
	cmake -S . -B $(TEST_BUILD_DIR) $(CMAKE_LAUNCHER) -DCMAKE_BUILD_TYPE=Debug -DCORVANTIS_SANITIZE=ON
	cmake --build $(TEST_BUILD_DIR) -j$(JOBS)

test: build-test
	cd $(TEST_BUILD_DIR) && ctest --output-on-failure -j$(JOBS)

# Every window in each of its shapes, photographed under a private X display with a
# window manager, into build/screenshots/ (one PNG per window and shape). SCENE=text
# photographs only the scenes whose name holds it.
screenshots: build-test
	mkdir -p $(BUILD_DIR)/screenshots
	ASAN_OPTIONS=detect_leaks=0 tests/desktop/run-under-xvfb.sh $(TEST_BUILD_DIR)/bin/cvscreenshots $(BUILD_DIR)/screenshots $(SCENE)

bench: deps
	cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DCORVANTIS_TESTS=OFF -DCORVANTIS_BENCH=ON
	cmake --build build-bench -j$(JOBS)

clean:
	rm -rf $(BUILD_DIR) $(TEST_BUILD_DIR) build-bench
