# Entry points for a fresh Debian 12 machine.
BUILD_DIR ?= build
SANITIZE_BUILD_DIR ?= build-sanitize
JOBS ?= $(shell nproc)
# Tests run headless; the text recognition engine's thread pool reads its limit when the
# program is loaded, so it is given here rather than by the tests.
TEST_ENV := QT_QPA_PLATFORM=offscreen OMP_THREAD_LIMIT=1 TZ=UTC
CMAKE_FLAGS ?=
# The builds compile up to sixteen files of a target as one (unity build): the headers they
# share are read once, which makes a whole build about three times cheaper (sixteen rather
# than eight saves a fifth again). Names at file scope must then not clash within a batch.
# An edited file recompiles its batch: for many small edits in a row, configure a build
# folder of your own without this.
UNITY_FLAGS := -DCMAKE_UNITY_BUILD=ON -DCMAKE_UNITY_BUILD_BATCH_SIZE=16

# Every sanitizer finding fails the test: ASan stops at the first error, UBSan prints a
# stack and stops (the code is built with -fno-sanitize-recover), LeakSanitizer reports
# leaks at exit.
SANITIZE_ENV := \
	ASAN_OPTIONS=halt_on_error=1:abort_on_error=0:detect_leaks=1:detect_stack_use_after_return=1:check_initialization_order=1:strict_init_order=1:print_stacktrace=1 \
	UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
	LSAN_OPTIONS=suppressions=$(CURDIR)/tests/lsan.supp

# libFuzzer targets over the readers of outside data (fuzz/): built in the sanitizer build
# (clang, ASan, UBSan), from its libraries.
FUZZ_SECONDS ?= 300
FUZZ_QUICK_SECONDS ?= 20
# Seconds one input may take. The short CI run allows more, so a stall of a busy machine
# is not taken for a hang; the long runs hold inputs to one second.
FUZZ_TIMEOUT ?= 1
FUZZ_QUICK_TIMEOUT ?= 10
# Targets run side by side, at most this many at once.
FUZZ_JOBS ?= $(shell n=$$(nproc); echo $$((n < 4 ? n : 4)))
FUZZ_TARGETS ?= document clipboard forwarded_arguments history_png image package svg_path

.PHONY: deps configure build run install-configure install uninstall test test-desktop screenshots bench format sanitize-configure sanitize-build sources-alone test-sanitize walk fuzz-build fuzz fuzz-quick fuzz-seeds clean

# The Debian packages a target needs (scripts/install-deps): those for building and running,
# and for the tests, benchmarks, sanitizer and fuzz runs theirs as well, which also has the
# build make the tests.
DEPS_SETS := build
TESTS_FLAG :=
test test-desktop screenshots bench sanitize-configure sanitize-build sources-alone test-sanitize walk fuzz-build fuzz fuzz-quick fuzz-seeds: DEPS_SETS := build test
test test-desktop screenshots bench: TESTS_FLAG := -DVORLIX_BUILD_TESTS=ON

deps:
	./scripts/install-deps $(DEPS_SETS)

configure: deps
	cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo $(TESTS_FLAG) $(UNITY_FLAGS) $(CMAKE_FLAGS)

build: configure
	cmake --build $(BUILD_DIR) -j $(JOBS)

# Starts the program in the current X session (XWayland under Wayland): its icon goes
# into the system tray. A second `make run` while it runs hands over to it and ends.
run: build
	@test -n "$$DISPLAY" || { echo "make run needs a desktop session (DISPLAY is not set)." >&2; exit 2; }
	$(BUILD_DIR)/src/vorlix

# Installs the program (stripped), its desktop entry, icon and project file type under
# PREFIX (the user's ~/.local unless given) and tells the desktop: `xdg-open
# vorlix://capture/area` then reaches the running program. `make uninstall` with the same
# PREFIX takes all of it away again. The program and its helpers are built alone, in a
# build folder of their own: without the tests and benchmarks, which the build folder
# makes wherever their libraries are installed, and without debugging information, which
# the installation strips anyway.
PREFIX ?= $(HOME)/.local
INSTALL_BUILD_DIR ?= build-install

install-configure: deps
	cmake -S . -B $(INSTALL_BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
		-DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -DNDEBUG" -DVORLIX_BUILD_TESTS=OFF $(UNITY_FLAGS) $(CMAKE_FLAGS)

install: install-configure
	cmake --build $(INSTALL_BUILD_DIR) -j $(JOBS)
	./scripts/install-program "$(INSTALL_BUILD_DIR)" "$(PREFIX)"

uninstall:
	./scripts/uninstall-program "$(PREFIX)"

test: build
	cd $(BUILD_DIR) && $(TEST_ENV) ctest --output-on-failure -j $(JOBS)

# Only the tests that run on private X servers (Xvfb, started and stopped by each test).
test-desktop: build
	cd $(BUILD_DIR) && $(TEST_ENV) ctest -L '^desktop$$' --output-on-failure -j $(JOBS)

# Every window of the program checked (texts whole, nothing overlapping, settings rows
# aligned) at a device pixel ratio of 1 and of 2, with a picture of each in
# $(BUILD_DIR)/screenshots/.
screenshots: build
	rm -rf $(BUILD_DIR)/screenshots
	cd $(BUILD_DIR) && $(TEST_ENV) ctest -R '^WindowLooks\.' --output-on-failure -j $(JOBS)
	@echo "The pictures: $(BUILD_DIR)/screenshots/"

# Lays out every C++ file as .clang-format says; the ctest `format` checks it.
format:
	git ls-files '*.h' '*.cpp' | xargs clang-format-14 -i

bench: build
	for b in $(BUILD_DIR)/bench/*_bench; do $(TEST_ENV) $$b || exit 1; done

# The sanitizer and fuzz builds keep only line tables: enough for their stack traces, and
# the full debug information was a large part of their build time. The sanitizers' own
# advice is light optimisation, which also builds faster.
LINE_TABLES_FLAGS := -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG"
SANITIZER_BUILD_FLAGS := -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG" $(UNITY_FLAGS)

# The core libraries and their tests, and the walks through the running program (the
# whole program), under AddressSanitizer and UndefinedBehaviorSanitizer. Clang builds them,
# so that the fuzz targets come from the same build and its libraries.
sanitize-configure: deps
	cmake -S . -B $(SANITIZE_BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++-14 \
		-DVORLIX_SANITIZE=ON -DVORLIX_BUILD_TESTS=ON $(SANITIZER_BUILD_FLAGS) $(CMAKE_FLAGS)

sanitize-build: sanitize-configure
	cmake --build $(SANITIZE_BUILD_DIR) --target core_tests vorlix_walk -j $(JOBS)

# Every file of src/ compiled by itself, syntax only, by the sanitizer build's compiler
# (tests/CMakeLists.txt): the unity builds would hide a missing include. Some files include
# what Qt's moc makes of them, which the sanitizer build makes first.
sources-alone: sanitize-build
	cd $(SANITIZE_BUILD_DIR) && ctest -L '^alone$$' --output-on-failure

test-sanitize: sanitize-build
	cd $(SANITIZE_BUILD_DIR) && $(SANITIZE_ENV) $(TEST_ENV) \
		ctest -L '^(core|walk)$$' --output-on-failure -j $(JOBS)

# A long walk through the running program under the sanitizers, before a release: SEEDS
# walks of WALK_SECONDS each, WALK_JOBS side by side, the desktops taking turns
# (tests/app/walk/walk-many). Each failure is printed with the command that walks it again.
SEEDS ?= 200
WALK_SECONDS ?= 60
WALK_JOBS ?= $(shell n=$$(nproc); echo $$((n > 2 ? n / 2 : 1)))
# A second of a person's, under the sanitizers' two to three times slower program.
WALK_ARGS ?= --stall-ms 3000
walk: sanitize-configure
	cmake --build $(SANITIZE_BUILD_DIR) --target vorlix_walk -j $(JOBS)
	$(SANITIZE_ENV) WALK_ARGS="$(WALK_ARGS)" tests/app/walk/walk-many $(SANITIZE_BUILD_DIR)/tests/app/walk/vorlix_walk \
		$(SEEDS) $(WALK_JOBS) $(WALK_SECONDS)

fuzz-build: sanitize-configure
	cmake --build $(SANITIZE_BUILD_DIR) -j $(JOBS) --target $(addprefix fuzz_,$(FUZZ_TARGETS)) fuzz_seeds

# Each target for FUZZ_SECONDS on its corpus; fails on the first crash, hang or memory fault.
fuzz: fuzz-build
	FUZZ_TIMEOUT=$(FUZZ_TIMEOUT) ./fuzz/run $(SANITIZE_BUILD_DIR) $(FUZZ_SECONDS) $(FUZZ_JOBS) $(FUZZ_TARGETS)

# The short run CI makes after the sanitizer tests.
fuzz-quick: fuzz-build
	FUZZ_TIMEOUT=$(FUZZ_QUICK_TIMEOUT) ./fuzz/run $(SANITIZE_BUILD_DIR) $(FUZZ_QUICK_SECONDS) $(FUZZ_JOBS) $(FUZZ_TARGETS)

# Writes fuzz/corpus again with our own writers.
fuzz-seeds: fuzz-build
	rm -rf fuzz/corpus
	ASAN_OPTIONS=detect_leaks=0 QT_QPA_PLATFORM=offscreen $(SANITIZE_BUILD_DIR)/fuzz/fuzz_seeds fuzz/corpus

clean:
	rm -rf $(BUILD_DIR) $(INSTALL_BUILD_DIR) $(SANITIZE_BUILD_DIR)
