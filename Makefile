# Two commands do everything on a fresh machine:
#   make run    builds tarnix and runs the bundled example deck in a fresh run folder
#   make test   builds tarnix and runs every test
BUILD   ?= build
EXAMPLE ?= pumping-test
JOBS    ?= $(shell nproc 2>/dev/null || echo 2)

.PHONY: all build run test clean

all: build

$(BUILD)/CMakeCache.txt:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release

build: $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS)

run: build
	rm -rf run/$(EXAMPLE) && mkdir -p run/$(EXAMPLE)
	cp examples/$(EXAMPLE)/input.dat run/$(EXAMPLE)/
	cd run/$(EXAMPLE) && ../../$(BUILD)/tarnix
	@echo "listing:      run/$(EXAMPLE)/tarnix.out"
	@echo "result files: run/$(EXAMPLE)/bio*.out"

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

clean:
	rm -rf $(BUILD) run
