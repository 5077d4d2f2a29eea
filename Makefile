# Thin wrapper over CMake and ctest. See README.md.
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
BUILD := build

.PHONY: all deps release run test test-release test-sanitize bench fuzz clean

all: release

deps:
	@bash tools/install-deps.sh

release: deps
	cmake -S . -B $(BUILD)/release -DCMAKE_BUILD_TYPE=Release >/dev/null
	cmake --build $(BUILD)/release -j $(JOBS)

# Builds a Release binary and runs the bundled example in a fresh folder.
run: release
	@bash tools/run-example.sh $(BUILD)/release/varnock

test: test-release test-sanitize

test-release: release
	cd $(BUILD)/release && ctest --output-on-failure -j $(JOBS)

test-sanitize: deps
	cmake -S . -B $(BUILD)/sanitize -DCMAKE_BUILD_TYPE=Debug -DVARNOCK_SANITIZE=ON >/dev/null
	cmake --build $(BUILD)/sanitize -j $(JOBS)
	cd $(BUILD)/sanitize && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 ctest --output-on-failure -j $(JOBS)

bench: deps
	bash bench/run.sh

# Fuzzing with clang's libFuzzer (installs clang-16 and libfuzzer-16-dev when
# missing); not part of `make test`. See README.md, Fuzzing.
fuzz: release
	bash fuzz/run.sh $(BUILD)/release/tools/varnock-synth

clean:
	rm -rf $(BUILD)
