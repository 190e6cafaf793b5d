# Two commands do everything on a fresh machine:
#   make run    builds tarnix, tarnix-plot and tarnix-vtk (nothing else), runs the
#               bundled example deck in a fresh folder under run/ and draws its pictures
#   make test   builds everything and runs every test (needs GoogleTest)
# JOBS sets the parallel compile jobs (default: every core): make build JOBS=4.
BUILD   ?= build
EXAMPLE ?= biodegradation-plume
JOBS    ?= $(shell nproc 2>/dev/null || echo 2)
# more cmake options of a first configuration, e.g. CMAKE_FLAGS=-DTARNIX_TESTS=OFF
CMAKE_FLAGS ?=
PROGRAMS = tarnix tarnix-plot tarnix-vtk

.PHONY: all build programs run tests-configured test verification-doc clean

all: build

$(BUILD)/CMakeCache.txt:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release $(CMAKE_FLAGS)

# everything: the programs, and the tests and benchmarks when their libraries are found
build: $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS)

programs: $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS) --target $(PROGRAMS)

run: programs
	rm -rf run/$(EXAMPLE) && mkdir -p run/$(EXAMPLE)
	cp examples/$(EXAMPLE)/input.dat run/$(EXAMPLE)/
	cd run/$(EXAMPLE) && ../../$(BUILD)/tarnix && ../../$(BUILD)/tarnix-plot && ../../$(BUILD)/tarnix-vtk
	@echo "listing:      run/$(EXAMPLE)/tarnix.out"
	@echo "result files: run/$(EXAMPLE)/bio*.out"
	@echo "pictures:     run/$(EXAMPLE)/pictures/index.html"
	@echo "ParaView:     run/$(EXAMPLE)/vtk/*.vti, vtk/*.pvd (every print point)"

# Says what is missing when the tests are not configured; a GoogleTest installed
# since the last configuration is looked for again.
tests-configured: $(BUILD)/CMakeCache.txt
	@grep -q '^TARNIX_TESTS_BUILT:INTERNAL=ON' $(BUILD)/CMakeCache.txt || cmake $(BUILD) >/dev/null
	@grep -q '^TARNIX_TESTS_BUILT:INTERNAL=ON' $(BUILD)/CMakeCache.txt || { \
	  echo "make test: the tests need GoogleTest, which cmake did not find (or TARNIX_TESTS is OFF)."; \
	  echo "  Debian/Ubuntu: sudo apt-get install libgtest-dev, then make test again;"; \
	  echo "  elsewhere: cmake -S . -B $(BUILD) -DGTest_DIR=/path/to/lib/cmake/GTest"; \
	  echo "  (make run needs no GoogleTest)"; exit 1; }

test: tests-configured
	cmake --build $(BUILD) -j $(JOBS)
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

# Reruns the verification cases and rewrites docs/verification.md from their figures.
verification-doc: tests-configured
	cmake --build $(BUILD) -j $(JOBS)
	rm -f $(BUILD)/verification.tsv
	cd $(BUILD) && TARNIX_VERIFICATION_OUT=$(CURDIR)/$(BUILD)/verification.tsv ctest -L verification -j $(JOBS)
	python3 tools/verification_table.py $(BUILD)/verification.tsv docs/verification.md
	@echo "written: docs/verification.md"

clean:
	rm -rf $(BUILD) run
