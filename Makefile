# halvane: set up, build, test, demo, bench. `make test` and `make demo` each
# work alone on a fresh machine.
BUILD ?= build
PYTHON := /usr/bin/python3
JOBS ?= $(shell nproc)

.PHONY: setup configure build test demo bench clean

setup:
	@scripts/setup

$(BUILD)/build.ninja: CMakeLists.txt
	cmake -S . -B $(BUILD) -G Ninja -DPython3_EXECUTABLE=$(PYTHON) -DPYTHON_EXECUTABLE=$(PYTHON)

configure: setup $(BUILD)/build.ninja

build: configure
	cmake --build $(BUILD) -j $(JOBS)

test: build
	$(PYTHON) scripts/check_includes.py
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)
	PYTHONPATH=$(BUILD)/module $(PYTHON) -m pytest -q tests

demo: build
	PYTHONPATH=$(BUILD)/module $(PYTHON) examples/demo.py

bench: build
	@for benchmark in $(BUILD)/bench/hv_*_bench; do echo "== $$benchmark"; $$benchmark || exit 1; done
	PYTHONPATH=$(BUILD)/module $(PYTHON) bench/python_surface.py

clean:
	rm -rf $(BUILD)
