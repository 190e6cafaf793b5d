# Two commands do everything on a fresh machine:
#   make run    builds tarnix, runs the bundled example deck in a fresh run folder
#               and draws its pictures
#   make test   builds tarnix and runs every test
BUILD   ?= build
EXAMPLE ?= biodegradation-plume
JOBS    ?= $(shell nproc 2>/dev/null || echo 2)

.PHONY: all build run test verification-doc clean

all: build

$(BUILD)/CMakeCache.txt:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release

build: $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS)

run: build
	rm -rf run/$(EXAMPLE) && mkdir -p run/$(EXAMPLE)
	cp examples/$(EXAMPLE)/input.dat run/$(EXAMPLE)/
	cd run/$(EXAMPLE) && ../../$(BUILD)/tarnix && ../../$(BUILD)/tarnix-plot && ../../$(BUILD)/tarnix-vtk
	@echo "listing:      run/$(EXAMPLE)/tarnix.out"
	@echo "result files: run/$(EXAMPLE)/bio*.out"
	@echo "pictures:     run/$(EXAMPLE)/pictures/index.html"
	@echo "ParaView:     run/$(EXAMPLE)/vtk/*.vti"

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

# Reruns the verification cases and rewrites docs/verification.md from their figures.
verification-doc: build
	rm -f $(BUILD)/verification.tsv
	cd $(BUILD) && TARNIX_VERIFICATION_OUT=$(CURDIR)/$(BUILD)/verification.tsv ctest -L verification -j $(JOBS)
	python3 tools/verification_table.py $(BUILD)/verification.tsv docs/verification.md
	@echo "written: docs/verification.md"

clean:
	rm -rf $(BUILD) run
