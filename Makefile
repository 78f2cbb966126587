# The two commands of the README: `make run` and `make test`. Both install what a
# fresh Debian machine lacks first.
BUILD_DIR ?= build
TEST_BUILD_DIR ?= build-test
FUZZ_BUILD_DIR ?= build-fuzz
FUZZ_TARGETS := fuzz_syllabus_file fuzz_key_sequence fuzz_course_source
JOBS ?= 2
# The course `make run` opens, and the sample course it compiles and registers first.
COURSE ?= OFFICE
SAMPLE_COURSE := courses/office-basics
PREFIX ?= /usr/local
# `make run` keeps its settings (registered courses, roster) in a store of its own.
RUN_REGISTRY = $(abspath $(BUILD_DIR))/registry.db
# A compiler cache, when the machine has one, makes rebuilds in several trees cheap.
CCACHE := $(shell command -v ccache 2>/dev/null)
CMAKE_LAUNCHER := $(if $(CCACHE),-DCMAKE_CXX_COMPILER_LAUNCHER=$(CCACHE))

.PHONY: run centre centre-stop centre-destroy install package package-test test deps build build-test bench screenshots stress fuzz clean

deps:
	bash scripts/install-deps

build: deps
	cmake -S . -B $(BUILD_DIR) $(CMAKE_LAUNCHER) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCORVANTIS_TESTS=OFF
	cmake --build $(BUILD_DIR) -j$(JOBS)

run: build
	$(BUILD_DIR)/bin/cvcourse build $(SAMPLE_COURSE) $(BUILD_DIR)/courses/office-basics
	CORVANTIS_REGISTRY=$(RUN_REGISTRY) $(BUILD_DIR)/bin/cvcourse register $(BUILD_DIR)/courses/office-basics
	CORVANTIS_REGISTRY=$(RUN_REGISTRY) $(BUILD_DIR)/bin/corvantis $(COURSE)

# A training centre on this machine: a private PostgreSQL server under the build tree,
# set up with its roles, the sample course put on it once, and a seat of the workshop
# against it. Run again while the server is up: another seat. `make centre-stop` stops
# the server and keeps its data for the next `make centre`; `make centre-destroy` removes
# the server with all its students and journals.
centre: build
	test -f $(BUILD_DIR)/courses/office-basics/Course.mdb || \
	  $(BUILD_DIR)/bin/cvcourse build $(SAMPLE_COURSE) $(BUILD_DIR)/courses/office-basics
	bash scripts/centre-seat $(BUILD_DIR) $(BUILD_DIR)/courses/office-basics $(COURSE)

centre-stop:
	bash scripts/centre-server stop $(abspath $(BUILD_DIR))/centre

centre-destroy:
	bash scripts/centre-server destroy $(abspath $(BUILD_DIR))/centre

# The program directory, the companions, the voices, the compiled sample course, a
# launcher, a desktop entry and its icon under PREFIX (make install PREFIX=$$HOME/.local).
install: build
	bash scripts/install $(BUILD_DIR) $(abspath $(PREFIX)) $(COURSE)

# The Debian packages (the workshop, the course tools, the teacher's programs, the
# sample course), built by debhelper through the install rules `make install` uses, into
# build-package/.
package: deps
	bash scripts/build-package $(JOBS) $(CCACHE)

# The packages installed on this machine as a centre would, used by a user, removed and
# looked for: it installs with apt-get, so it runs as root (CI does), never in `make test`.
package-test: package
	bash tests/package/package-test.sh build-package

# Tests build apart from the program, with AddressSanitizer and UndefinedBehaviorSanitizer.
build-test: deps
	cmake -S . -B $(TEST_BUILD_DIR) $(CMAKE_LAUNCHER) -DCMAKE_BUILD_TYPE=Debug -DCORVANTIS_SANITIZE=ON
	cmake --build $(TEST_BUILD_DIR) -j$(JOBS)

# The fuzz targets first, so that the test run includes a short round of each.
test: build-test fuzz
	cd $(TEST_BUILD_DIR) && ctest --output-on-failure -j$(JOBS)

# Every window in each of its shapes, photographed under a private X display with a
# window manager, into build/screenshots/ (one PNG per window and shape). SCENE=text
# photographs only the scenes whose name holds it. The Control Center and a question
# window once more as a Wayland desktop shows them, on XWayland under headless Weston,
# photographed by the compositor, into build/screenshots/weston/.
WAYLAND_SCENES := appbar-compact question-true-false-pretest
screenshots: build-test
	mkdir -p $(BUILD_DIR)/screenshots
	ASAN_OPTIONS=detect_leaks=0 tests/desktop/run-under-xvfb.sh $(TEST_BUILD_DIR)/bin/cvscreenshots $(BUILD_DIR)/screenshots $(SCENE)
	ASAN_OPTIONS=detect_leaks=0 tests/desktop/run-under-wayland.sh weston --screenshooter \
	  $(TEST_BUILD_DIR)/bin/cvscreenshots $(BUILD_DIR)/screenshots/weston $(WAYLAND_SCENES)

# Fuzz targets for the readers of outside input, built with clang and libFuzzer in a
# tree of their own; fuzz/run-fuzzers.sh $(FUZZ_BUILD_DIR)/bin SECONDS runs them.
fuzz: deps
	cmake -S . -B $(FUZZ_BUILD_DIR) $(CMAKE_LAUNCHER) -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DCORVANTIS_TESTS=OFF -DCORVANTIS_FUZZ=ON
	cmake --build $(FUZZ_BUILD_DIR) -j$(JOBS) --target $(FUZZ_TARGETS)

# The crash test at length: 500 kills of a session, with its figures, with the journal
# in a file and on a centre's server (a private one it starts and stops itself).
stress: build-test
	$(TEST_BUILD_DIR)/bin/crash_session run 500
	$(TEST_BUILD_DIR)/bin/crash_session run-on-server 500

# The benchmarks with their table of targets, in a Release build of their own:
# `make bench`, then build-bench/bin/course_bench.
bench: deps
	cmake -S . -B build-bench $(CMAKE_LAUNCHER) -DCMAKE_BUILD_TYPE=Release -DCORVANTIS_TESTS=OFF -DCORVANTIS_BENCH=ON
	cmake --build build-bench -j$(JOBS) --target course_bench labcheck_bench class_bench

clean:
	rm -rf $(BUILD_DIR) $(TEST_BUILD_DIR) $(FUZZ_BUILD_DIR) build-bench build-package
