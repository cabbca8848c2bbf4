# The two set-up commands: `make run` and `make test`.
JOBS ?= $(shell nproc)
export CCACHE_BASEDIR := $(CURDIR)
export CCACHE_NOHASHDIR := 1

.PHONY: run test test-repeat build-release build-test tsan bench fuzz deps format clean

deps:
	@tools/install-deps.sh

build-release: deps
	cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release
	cmake --build build/release -j $(JOBS)

run: build-release
	build/release/app/BrimletforHVK

build-test: deps
	cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DBRIMLET_TESTS=ON -DBRIMLET_SANITIZE=ON
	cmake --build build/test -j $(JOBS)

# Most tests spend their time waiting (on the simulated keyboard, a worker, a timer): two
# more at once than there are cores, which doubles a small machine's.
TEST_JOBS ?= $(shell echo $$(( $(JOBS) + 2 )))
test: build-test
	cd build/test && ctest --output-on-failure -j $(TEST_JOBS)

# The whole suite N times, each run on two cores beside a load on them, PARALLEL runs at
# once on pairs of their own (CORES="4,5 6,7" picks them); TESTS limits it (ctest -R).
N ?= 20
PARALLEL ?= 1
TESTS ?=
test-repeat: build-test
	tools/test-repeat.sh build/test $(N) $(PARALLEL) '$(TESTS)'

# The transport and command tests under ThreadSanitizer; too slow for `make test`.
tsan: deps
	cmake -S . -B build/tsan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DBRIMLET_TESTS=ON -DBRIMLET_TSAN=ON
	cmake --build build/tsan -j $(JOBS) --target brimlet_tsan_tests
	cd build/tsan && ctest --output-on-failure -j $(JOBS)

bench: deps
	cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DBRIMLET_BENCH=ON
	cmake --build build/bench -j $(JOBS)
	cd build/bench && for b in bench/bench_*; do [ -f "$$b" ] && [ -x "$$b" ] && "$$b"; done; true

# Seconds per target, how many targets run at once, and which (all when empty).
FUZZ_S ?= 60
FUZZ_JOBS ?= 1
FUZZ_TARGETS ?=
fuzz: deps
	cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=Debug -DBRIMLET_FUZZ=ON \
		-DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_CXX_FLAGS_DEBUG="-g -O1"
	cmake --build build/fuzz -j $(JOBS) --target fuzz_all
	fuzz/run.sh build/fuzz $(FUZZ_S) $(FUZZ_JOBS) $(FUZZ_TARGETS)

format:
	git ls-files '*.cpp' '*.h' | xargs clang-format -i

clean:
	rm -rf build
